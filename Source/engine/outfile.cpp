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

// A new file beside path, under the first free name of path + suffix + n.
FILE* CreateBeside(const std::string& path, const char* suffix, bool binary, std::string* name) {
  for (int n = 0; n < 100; n++) {
    *name = path + suffix + (n ? std::to_string(n) : "");
    if (FILE* f = CreateNewFile(name->c_str(), binary)) return f;
    if (errno != EEXIST) break;
  }
  return nullptr;
}

// The old file moves to a name of its own beside it, where DropOutput finds
// it to put it back.
bool MoveAside(OutputFile* out) {
  if (FILE* placeholder = CreateBeside(out->path, ".old", false, &out->kept)) {
    std::fclose(placeholder);
    if (MoveFileOver(out->path.c_str(), out->kept.c_str())) return true;
    const int error = errno;
    std::remove(out->kept.c_str());
    errno = error;
  }
  out->kept.clear();
  return false;
}

// A record's old file gives way at once to a new one of its name.
bool StartRecord(OutputFile* out) {
  if (!MoveAside(out)) return false;
  if ((out->f = CreateNewFile(out->path.c_str(), false))) return true;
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
  if (keep_old && fs::exists(fs::symlink_status(PathOfName(out->path), ec)) && !MoveAside(out)) return false;
  if (!MoveFileOver(out->written.c_str(), out->path.c_str())) return false;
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
  if (there && !binary) {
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
  std::remove(out->written.c_str());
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
  const fs::path path = PathOfName(name);
  const fs::file_status old = fs::status(path, ec);
  const bool fresh = !stream && old.type() == fs::file_type::not_found;
  const bool regular = !stream && fs::is_regular_file(old);
  const std::uintmax_t size = regular ? fs::file_size(path, ec) : 0;
  const bool sized = regular && !ec;  // can be cut back to its old length
  FILE* f = stream ? OpenStandardStream(stream, false) : std::fopen(name, "a");
  if (!f) {
    Say("can't open ", name);
    return false;
  }
  const bool gap = sized && size > 0 && LacksLastLineFeed(name);
  if (WriteWhole(f, gap ? "\n" + text : text)) return true;
  if (fresh) fs::remove(path, ec);
  if (sized) fs::resize_file(path, size, ec);
  Say("can't write ", name);
  return false;
}

bool CloseOutput(FILE* f, const char* name) {
  const bool written = !std::ferror(f);
  if (std::fclose(f) == 0 && written) return true;
  ShowFormatted("can't write %s", name);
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
