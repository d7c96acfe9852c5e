#include "engine/outfile.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/output.h"
#include "platform/newfile.h"
#include "platform/pathname.h"
#include "platform/samefile.h"

namespace fs = std::filesystem;

namespace {

void Say(const char* what, const std::string& name) { ShowMessage((what + name).c_str()); }

const char* WriteMode(const OutputFile* out) { return out->kind == OutputKind::Binary ? "wb" : "w"; }

// The file name leads to: links are followed, also one to a file not yet made.
// False when the program could not name that file.
bool LinkTarget(const char* name, std::string* target) {
  fs::path p = PathOfName(name);
  std::error_code ec;
  for (int links = 0; links < 40 && fs::is_symlink(fs::symlink_status(p, ec)); links++) {
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return NameOfPath(p, target);
}

// Makes a name beside path, the first of path + suffix + n that make takes.
template <class Make>
bool MakeBeside(const std::string& path, const char* suffix, std::string* name, Make make) {
  for (int n = 0; n < 100; n++) {
    *name = path + suffix + (n ? std::to_string(n) : "");
    if (make(name->c_str())) return true;
    if (errno != EEXIST) break;
  }
  return false;
}

// A new file beside path.
FILE* CreateBeside(const std::string& path, const char* suffix, bool binary, std::string* name) {
  FILE* f = nullptr;
  MakeBeside(path, suffix, name, [&](const char* beside) { return (f = CreateNewFile(beside, binary)); });
  return f;
}

// The old file takes a second name beside its own, where DropOutput finds it
// to put it back, and keeps its own until a new file replaces it in one step:
// a reader never finds the name missing.
bool KeepOld(OutputFile* out) {
  if (MakeBeside(out->path, ".old", &out->kept,
                 [&](const char* beside) { return KeepUnderName(out->path.c_str(), beside); }))
    return true;
  out->kept.clear();
  return false;
}

// The old file's second name goes; the file is still under its own.
void ForgetOld(OutputFile* out) {
  const int error = errno;
  std::remove(out->kept.c_str());
  out->kept.clear();
  errno = error;
}

// A record's old file gives way at once to a new empty one of its name.
// Closed while it is renamed, as some systems rename no open file.
bool StartRecord(OutputFile* out) {
  if (!KeepOld(out)) return false;
  std::string fresh;
  FILE* f = CreateBeside(out->path, ".new", false, &fresh);
  if (!f || std::fclose(f) != 0 || !MoveFileOver(fresh.c_str(), out->path.c_str())) {
    if (f) std::remove(fresh.c_str());
    ForgetOld(out);
    return false;
  }
  if ((out->f = std::fopen(out->path.c_str(), "w"))) return true;
  const int error = errno;
  MoveFileOver(out->kept.c_str(), out->path.c_str());
  out->kept.clear();
  errno = error;
  return false;
}

// Written where the name leads, never moved or replaced.
bool OpenInPlace(OutputFile* out, FILE* f) {
  out->device = true;
  out->written = out->name;
  out->f = f;
  out->pending = f != nullptr;
  return out->pending;
}

// The new file takes its old one's place; with keep_old the old one waits
// beside it, as a record's does, and the output is then dropped as a record is.
bool PutInPlace(OutputFile* out, bool keep_old) {
  std::error_code ec;
  if (keep_old && fs::exists(fs::symlink_status(PathOfName(out->path), ec)) && !KeepOld(out)) return false;
  if (!MoveFileOver(out->written.c_str(), out->path.c_str())) {
    if (!out->kept.empty()) ForgetOld(out);
    return false;
  }
  out->written = out->path;
  return true;
}

}  // namespace

OutputFile::~OutputFile() { DropOutput(this); }

bool CreateOutput(OutputFile* out, const char* name, OutputKind kind) {
  DropOutput(out);
  out->name = name;
  out->kind = kind;
  out->kept.clear();
  out->device = false;
  if (!LinkTarget(name, &out->path)) {
    errno = EILSEQ;
    return false;
  }
  const bool binary = kind == OutputKind::Binary;
  // The program's own output or error, whatever file, pipe or terminal it is,
  // goes on after what the program has printed there.
  if (const int stream = StandardStreamOf(name)) {
    FILE* f = OpenStandardStream(stream, binary);
    if (f) std::setvbuf(f, nullptr, _IOLBF, BUFSIZ);  // its lines among the program's, in order
    return OpenInPlace(out, f);
  }
  std::error_code ec;
  // What the name reaches, also through a pseudo-file such as a pipe's.
  if (fs::is_other(fs::status(PathOfName(name), ec))) return OpenInPlace(out, std::fopen(name, WriteMode(out)));
  const fs::file_status old = fs::status(PathOfName(out->path), ec);
  const bool there = old.type() != fs::file_type::not_found;
  if (there && (ec || fs::is_directory(old))) {
    errno = ec ? EACCES : EISDIR;
    return false;
  }
  // Opened to append, which changes nothing: a file that may not be written is kept.
  if (there) {
    FILE* probe = std::fopen(out->path.c_str(), "ab");
    if (!probe) return false;
    std::fclose(probe);
  }
  if (kind == OutputKind::Record) {
    out->written = out->path;
    if (there ? !StartRecord(out) : !(out->f = CreateNewFile(out->path.c_str(), false))) return false;
  } else {
    out->f = CreateBeside(out->path, ".new", binary, &out->written);
  }
  out->pending = out->f != nullptr;
  // The old file's permissions, writable by its owner as any new file is.
  if (out->pending && there) fs::permissions(PathOfName(out->written), old.permissions() | fs::perms::owner_write, ec);
  return out->pending;
}

bool OpenOutput(OutputFile* out, const char* name, OutputKind kind) {
  if (CreateOutput(out, name, kind)) return true;
  if (errno == ENOMEM)
    ShowMessage(kOutOfMemory);
  else
    Say("can't open ", name);
  return false;
}

bool FlushOutput(OutputFile* out) {
  if (std::fflush(out->f) == 0 && !std::ferror(out->f)) return true;
  Say("can't write ", out->name);
  return false;
}

bool RewriteOutput(OutputFile* out) {
  // What is no file of this run's own is written on, never emptied.
  if (out->device) return FlushOutput(out);
  if ((out->f = std::freopen(out->written.c_str(), WriteMode(out), out->f))) return true;
  Say("can't write ", out->name);
  return false;
}

bool CommitOutputs(std::initializer_list<OutputFile*> outputs) {
  const OutputFile* failed = nullptr;
  int replacing = 0;
  for (OutputFile* out : outputs) {
    const bool written = !std::ferror(out->f);
    if ((std::fclose(out->f) != 0 || !written) && !failed) failed = out;
    out->f = nullptr;
    replacing += !out->device && out->kind != OutputKind::Record;
  }
  // One file takes its old one's place in one step. Of several, each old file
  // waits beside until all are in place, so that all go back when one cannot.
  for (OutputFile* out : outputs) {
    if (failed || out->device || out->kind == OutputKind::Record) continue;
    if (!PutInPlace(out, replacing > 1)) failed = out;
  }
  if (failed) {
    Say("can't write ", failed->name);
    for (OutputFile* out : outputs) DropOutput(out);
    return false;
  }
  // Only once every new file is in place may the old ones go.
  for (OutputFile* out : outputs) {
    out->pending = false;
    if (!out->kept.empty()) std::remove(out->kept.c_str());
    out->kept.clear();
  }
  return true;
}

void DropOutput(OutputFile* out) {
  if (!out->pending) return;
  out->pending = false;
  if (out->f) std::fclose(out->f);
  out->f = nullptr;
  if (out->device) return;
  // An old file in the new one's place comes back over it in one step.
  if (out->written != out->path || out->kept.empty()) std::remove(out->written.c_str());
  if (!out->kept.empty()) MoveFileOver(out->kept.c_str(), out->path.c_str());
  out->kept.clear();
}

namespace {

// False too when it cannot be read: nothing is added then.
bool LacksLastLineFeed(const char* name) {
  FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  const bool lacks = std::fseek(f, -1, SEEK_END) == 0 && std::fgetc(f) != '\n' && !std::ferror(f);
  std::fclose(f);
  return lacks;
}

bool WriteWhole(FILE* f, const std::string& text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
  return std::fclose(f) == 0 && written;
}

}  // namespace

bool AppendWhole(const char* name, const std::string& text) {
  // The program's own output or error is written where it stands.
  const int stream = StandardStreamOf(name);
  std::error_code ec;
  // A link stays a link: what is cut back or removed is the file it leads to.
  // What is no file is reached through the name itself, as a pipe's
  // pseudo-file is.
  std::string path = name;
  if (!fs::is_other(fs::status(PathOfName(name), ec)) && !LinkTarget(name, &path)) {
    Say("can't open ", name);
    return false;
  }
  const fs::path file = PathOfName(path);
  const fs::file_status old = fs::status(file, ec);
  const bool fresh = !stream && old.type() == fs::file_type::not_found;
  const bool regular = !stream && fs::is_regular_file(old);
  const std::uintmax_t size = regular ? fs::file_size(file, ec) : 0;
  const bool sized = regular && !ec;  // can be cut back to its old length
  // Built before the file is opened, so that want of memory leaves it closed.
  const bool gap = sized && size > 0 && LacksLastLineFeed(path.c_str());
  const std::string whole = gap ? "\n" + text : text;
  FILE* f = stream ? OpenStandardStream(stream, false) : std::fopen(path.c_str(), "a");
  if (!f) {
    Say("can't open ", name);
    return false;
  }
  if (WriteWhole(f, whole)) return true;
  if (fresh) fs::remove(file, ec);
  if (sized) fs::resize_file(file, size, ec);
  Say("can't write ", name);
  return false;
}

bool OutputIsInput(const char* input, std::initializer_list<const char*> outputs) {
  for (const char* output : outputs) {
    if (!SameFile(input, output)) continue;
    // Built whole: the input's name may be longer than a formatted line.
    ShowMessage((std::string(input) + " is also the output " + output + ", nothing done").c_str());
    return true;
  }
  return false;
}
