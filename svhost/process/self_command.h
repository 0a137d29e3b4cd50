// How this program starts itself again. The children that run plug-in code
// (svhost info's child, validate's checks, the keys workers) are fresh
// processes of this program, never copies made by fork that go on running:
// some loaders (Wine's among them) do not carry a library's code across
// fork.
#pragma once

#include <string>
#include <vector>

namespace svhost {

// The words that start this program again, before its own arguments: the
// program's file and, where the program runs through a launcher, the
// launcher first. On Linux: {"/proc/self/exe"}, the running executable even
// when its file has since been replaced. SetSelfCommand's words instead,
// when some were set. Never empty.
std::vector<std::string> SelfCommand();

// SelfCommand's default: the words that start the running program itself.
// Defined per build in a file of its own (self_command_linux.cpp: the
// running executable); the Winelib build (svhost-wine) provides its own
// version, which names the launcher script its program is started through,
// since there /proc/self/exe is Wine's loader.
std::vector<std::string> ThisProgramCommand();

// Makes SelfCommand return `command` (an empty one: the default again). For
// a program that links svhost's code without being svhost (the tests), so
// that the children it starts are the built svhost.
void SetSelfCommand(std::vector<std::string> command);

// The arguments this program was started with, after the program's name,
// as main received them; empty until main records them.
void RecordProgramArguments(int argc, const char* const* argv);
const std::vector<std::string>& ProgramArguments();

} // namespace svhost
