#include "engine/outfile.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/output.h"
#include "platform/newfile.h"
#include "platform/samefile.h"

namespace fs = std::filesystem;

namespace {

void Say(const char* what, const std::string& name) { ShowMessage((what + name).c_str()); }

const char* WriteMode(const OutputFile* out) { return out->kind == OutputKind::Binary ? "wb" : "w"; }

// The file name leads to: links are followed, also one to a file not yet made.
std::string LinkTarget(const char* name) {
  fs::path p = name;
  std::error_code ec;
  for (int links = 0; links < 40 && fs::is_symlink(fs::symlink_status(p, ec)); links++) {
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p.string();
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

// The old file of a record moves to a name of its own beside it, and a new
// one takes its name.
bool StartRecord(OutputFile* out) {
  FILE* placeholder = CreateBeside(out->path, ".old", false, &out->kept);
  if (placeholder) {
    std::fclose(placeholder);
    const bool moved = MoveFileOver(out->path.c_str(), out->kept.c_str());
    if (moved && (out->f = CreateNewFile(out->path.c_str(), false))) return true;
    const int error = errno;
    if (moved)
      MoveFileOver(out->kept.c_str(), out->path.c_str());
    else
      std::remove(out->kept.c_str());
    errno = error;
  }
  out->kept.clear();
  return false;
}

}  // namespace

OutputFile::~OutputFile() { DropOutput(this); }

bool CreateOutput(OutputFile* out, const char* name, OutputKind kind) {
  DropOutput(out);
  out->name = name;
  out->path = LinkTarget(name);
  out->kind = kind;
  out->kept.clear();
  std::error_code ec;
  const fs::file_status old = fs::status(out->path, ec);
  const bool there = old.type() != fs::file_type::not_found;
  if (there && (ec || fs::is_directory(old))) {
    errno = ec ? EACCES : EISDIR;
    return false;
  }
  out->device = there && !fs::is_regular_file(old);
  if (out->device) {
    out->written = out->path;
    out->f = std::fopen(out->path.c_str(), WriteMode(out));
  } else {
    // Opened to append, which changes nothing: a file that may not be written is kept.
    if (there && kind != OutputKind::Binary) {
      FILE* probe = std::fopen(out->path.c_str(), "ab");
      if (!probe) return false;
      std::fclose(probe);
    }
    if (kind == OutputKind::Record) {
      out->written = out->path;
      if (there ? !StartRecord(out) : !(out->f = CreateNewFile(out->path.c_str(), false))) return false;
    } else {
      out->f = CreateBeside(out->path, ".new", kind == OutputKind::Binary, &out->written);
    }
  }
  out->pending = out->f != nullptr;
  // The old file's permissions, writable by its owner as any new file is.
  if (out->pending && there && !out->device)
    fs::permissions(out->written, old.permissions() | fs::perms::owner_write, ec);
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
  for (OutputFile* out : outputs) {
    const bool written = !std::ferror(out->f);
    if ((std::fclose(out->f) != 0 || !written) && !failed) failed = out;
    out->f = nullptr;
  }
  for (OutputFile* out : outputs) {
    if (failed || out->device || out->kind == OutputKind::Record) continue;
    if (MoveFileOver(out->written.c_str(), out->path.c_str()))
      out->pending = false;
    else
      failed = out;
  }
  if (failed) {
    Say("can't write ", failed->name);
    for (OutputFile* out : outputs) DropOutput(out);
    return false;
  }
  // Only once every new file is in place may the old records go.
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
