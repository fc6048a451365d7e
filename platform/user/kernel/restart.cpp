// The list of moves for the next restart and the restart that applies them (see
// standin/restart.h). The list is a registry value, so every process of the machine adds
// to the same one; a restart works on host files directly, since no process of the
// restarted machine holds them.
#define _FILE_OFFSET_BITS 64

#include <standin/files.h>
#include <standin/machine_settings.h>
#include <standin/registry_store.h>
#include <standin/restart.h>
#include <standin/system.h>
#include <win/files.h>
#include <win/spooler_types.h>  // REG_MULTI_SZ

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace standin;

namespace {

constexpr const char* kPrefix = "\\??\\";
constexpr const char* kRefusedSetting = "delayed_moves_refused";

// Splits the value into texts at each zero unit, reading units low byte first. Empty texts are
// kept, because an empty text in the target place means deletion. A missing value or one of
// another type gives an empty list, and a last text without its zero is dropped.
std::vector<std::u16string> ReadList() {
  std::vector<std::u16string> texts;
  auto value = registry::GetValue(kSessionManagerKey, kPendingMovesValue);
  if (!value || value->type != REG_MULTI_SZ) return texts;
  std::u16string current;
  for (size_t i = 0; i + 1 < value->data.size(); i += 2) {
    char16_t c = char16_t(value->data[i] | (value->data[i + 1] << 8));
    if (c) {
      current.push_back(c);
      continue;
    }
    texts.push_back(current);
    current.clear();
  }
  // The list ends with an empty string, which is no entry of its own.
  if (!texts.empty() && texts.back().empty() && texts.size() % 2) texts.pop_back();
  return texts;
}

bool WriteList(const std::vector<std::u16string>& texts) {
  std::vector<BYTE> data;
  for (const std::u16string& text : texts) {
    for (char16_t c : text) {
      data.push_back(BYTE(c));
      data.push_back(BYTE(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
  }
  // This extra zero unit ends the list, after the zero that ends each text.
  data.push_back(0);
  data.push_back(0);
  registry::CreateKey(kSessionManagerKey);
  return registry::SetValue(kSessionManagerKey, kPendingMovesValue, REG_MULTI_SZ, data.data(), data.size());
}

std::string StripPrefix(std::string text) {
  if (text.compare(0, 4, kPrefix) == 0) text.erase(0, 4);
  return text;
}

bool IsDirectory(const struct stat& st) { return S_ISDIR(st.st_mode); }

// Carries out one move on host files and returns an error code instead of stopping the restart. An
// empty target deletes the source; a directory goes only if it is empty, since rmdir refuses
// others.
DWORD Apply(const DelayedMove& move) {
  std::string source = MapPath(std::string_view(move.source));
  if (source.empty()) return ERROR_PATH_NOT_FOUND;
  struct stat st;
  // lstat looks at a symbolic link itself, as unlink and the rename do, not at what it points to.
  if (lstat(source.c_str(), &st) != 0) return FileErrorFromErrno(errno, source);
  if (move.target.empty()) {
    int rc = IsDirectory(st) ? rmdir(source.c_str()) : unlink(source.c_str());
    return rc == 0 ? ERROR_SUCCESS : FileErrorFromErrno(errno, source);
  }
  std::string target = MapPath(std::string_view(move.target));
  if (target.empty()) return ERROR_PATH_NOT_FOUND;
  struct stat existing;
  if (lstat(target.c_str(), &existing) == 0) {
    if (!move.replace) return ERROR_ALREADY_EXISTS;
    // A rename needs no write permission on the file it replaces, so a read-only target must be
    // turned down here.
    if (IsDirectory(existing) || !(existing.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
  }
  // RENAME_NOREPLACE makes the kernel refuse a target that appeared after the check above.
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), move.replace ? 0 : RENAME_NOREPLACE) != 0)
    return errno == EEXIST ? ERROR_ALREADY_EXISTS : FileErrorFromErrno(errno, target);
  return ERROR_SUCCESS;
}

}  // namespace

namespace standin {

std::vector<DelayedMove> PendingDelayedMoves() {
  std::vector<std::u16string> texts = ReadList();
  std::vector<DelayedMove> moves;
  for (size_t i = 0; i + 1 < texts.size(); i += 2) {
    DelayedMove move;
    move.source = StripPrefix(WideToUtf8(texts[i]));
    std::string target = WideToUtf8(texts[i + 1]);
    if (!target.empty() && target[0] == '!') {
      move.replace = true;
      target.erase(0, 1);
    }
    move.target = StripPrefix(target);
    moves.push_back(move);
  }
  return moves;
}

bool RecordDelayedMove(const DelayedMove& move) {
  std::vector<std::u16string> texts = ReadList();
  texts.push_back(Utf8ToWide(kPrefix + move.source));
  // An empty target is written without mark or prefix, so that it reads back as a deletion.
  texts.push_back(move.target.empty() ? std::u16string()
                                      : Utf8ToWide((move.replace ? "!" : "") + std::string(kPrefix) + move.target));
  return WriteList(texts);
}

void RefuseDelayedMoves(bool refuse) { SetMachineSetting(kRefusedSetting, refuse ? 1 : 0); }
bool DelayedMovesRefused() { return MachineSetting(kRefusedSetting) != 0; }

std::vector<RestartStep> SimulateRestart() {
  std::vector<RestartStep> steps;
  // Moves run in recorded order, so a later one sees the results of earlier ones, and a failure
  // does not stop the rest.
  for (const DelayedMove& move : PendingDelayedMoves()) steps.push_back(RestartStep{move, Apply(move)});
  // The whole list goes, failed moves included, so none is tried again at the next restart.
  registry::DeleteValue(kSessionManagerKey, kPendingMovesValue);
  return steps;
}

}  // namespace standin
