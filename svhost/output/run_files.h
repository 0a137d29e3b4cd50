// The files one run reads and writes, so that an output never lands on one
// of the run's inputs (the audio, the scenario, a plug-in) or on another of
// its outputs (project.json, the trace, -o and --plot). Two names are the
// same file when they reach the same existing file (links and hard links
// included) or, for names not yet taken, the same absolute path.
// Devices and FIFOs are written directly and never replaced, so they may
// take any number of outputs.
#pragma once

#include <string>
#include <vector>

namespace svhost {

class RunFiles {
 public:
  // `role` says what the file is in messages ("the audio", "the scenario").
  void AddInput(const std::string& path, const std::string& role);

  // Checks that `path` is none of the inputs and none of the outputs claimed
  // so far, then claims it. Throws OutputError naming both roles.
  void ClaimOutput(const std::string& path, const std::string& role);

  // Checks that `path` is none of the inputs and none of the claimed
  // outputs, without claiming it (for images that a run may write again).
  void CheckOutput(const std::string& path, const std::string& role) const;

 private:
  // What identifies a file: its absolute name with links resolved and, when
  // it exists, its device and inode.
  struct Identity {
    std::string name, inode;
    bool operator==(const Identity& other) const;
  };
  struct Entry {
    std::string path, role;
    Identity id;
  };
  static Identity Identify(const std::string& path);
  std::vector<Entry> entries_;
};

} // namespace svhost
