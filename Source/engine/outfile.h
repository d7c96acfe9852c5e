// The files the tools and the console write: a file that cannot be created or
// written is reported in one line naming it, never taken for success, and no
// output is written over the input it is made from. A tool's run that fails
// leaves every file that was there as it was: its outputs are opened before
// any is written, and the old files give way only when the run commits them.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <string>

// The line of a tool that ran out of memory: its outputs are dropped.
constexpr char kOutOfMemory[] = "out of memory, nothing written";

// How a tool's new file takes the place of the file of its name.
enum class OutputKind {
  // Written beside it and put in its place once whole; a file there that may
  // not be written is not replaced.
  Text,
  // The same in binary mode.
  Binary,
  // Grows under its own name while the run goes on, so that it can be
  // watched; the old file waits beside it until the run ends.
  Record,
};

// One output of a tool's run. A name that leads through symbolic links is
// followed: the links stay and the file they lead to is replaced. What is no
// file (/dev/null, /dev/full, a pipe, a terminal) is written as it is, and so
// is the program's own standard output or error, whatever it leads to, after
// what the program printed there. An output that is not committed, also one
// still open when its record goes (a tool left by an exception), is dropped.
struct OutputFile {
  std::string name;     // as given, for the messages
  std::string path;     // the file the name leads to
  std::string written;  // the file this run writes: one beside path, or path itself
  std::string kept;     // the old file of a record, beside path; empty when there was none
  OutputKind kind = OutputKind::Text;
  bool device = false;  // written in place
  bool pending = false;  // opened, neither committed nor dropped
  FILE* f = nullptr;

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();
};

// Opens out for writing under name; nothing that was there changes yet. False
// when that fails, with errno telling why: a folder of that name, a file that
// may not be written, or a folder that takes no new file.
bool CreateOutput(OutputFile* out, const char* name, OutputKind kind = OutputKind::Text);

// The same, false after the line "can't open <name>" (or kOutOfMemory).
bool OpenOutput(OutputFile* out, const char* name, OutputKind kind = OutputKind::Text);

// Sends what was written on to the file; false, after "can't write <name>",
// when that or an earlier write failed.
bool FlushOutput(OutputFile* out);

// Empties the output to write it again; what is written in place is only
// written on. False, after "can't write <name>", when it cannot be reopened.
bool RewriteOutput(OutputFile* out);

// Closes the outputs and, when every one was written whole, puts each in the
// place of its old file. False, after "can't write <name>" for the first that
// failed, with every output dropped: those already in place give way to
// their old files again.
bool CommitOutputs(std::initializer_list<OutputFile*> outputs);

// Closes out and removes what the run wrote; a record's old file goes back.
void DropOutput(OutputFile* out);

// Appends text to the file, after a line feed when its last line has none
// (a file a text editor saved). False, after "can't open <name>" or "can't
// write <name>", with the file as it was: what a failed write left is cut.
bool AppendWhole(const char* name, const std::string& text);

// True, after the line "<input> is also the output <output>, nothing done",
// when one of the outputs is the input file itself, under its own name, a
// link or another spelling of its path: a tool asks before it writes anything.
bool OutputIsInput(const char* input, std::initializer_list<const char*> outputs);
