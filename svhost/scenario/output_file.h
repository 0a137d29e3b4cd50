// Files that actions write into the output folder.
#pragma once

#include <string>

namespace svhost {

// Whether `name` is a file name relative to the output folder that stays
// inside it (not empty, not absolute, no ".." leading out, not the folder
// itself); otherwise false with the reason in `problem`.
bool IsOutputFileName(const std::string& name, std::string* problem);

// Writes `bytes` to `name` under `outDir`, creating the folders on the way.
// Throws std::runtime_error naming the file.
void WriteOutputFile(const std::string& outDir, const std::string& name, const std::string& bytes);

} // namespace svhost
