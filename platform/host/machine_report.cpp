// What the main job shows of the machine around the install: the files the install
// places with their sizes and versions, the spooler's records of the driver and the
// printer, the printer data, registry values and INI entries the script writes, the
// shortcuts decoded, the uninstall log, the outside components' journals and the moves
// waiting for the next restart.
#include "platform/host/machine_report.h"

#include <standin/registry_store.h>
#include <standin/restart.h>
#include <standin/spooler_setup.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/spooler_types.h>  // REG_* value types
#include <win/version.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/link_reader.h"

namespace fs = std::filesystem;

namespace {

std::string Host(const std::string& windowsPath) { return standin::MapPath(std::string_view(windowsPath)); }

// A file that cannot be opened gives the same empty string as an empty one, so the report can only
// say "absent or empty". Binary mode keeps the carriage returns, which PrintText takes off.
std::string ReadFile(const std::string& windowsPath) {
  std::ifstream in(Host(windowsPath), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Answers an empty string when there is no usable version resource, and otherwise text with its
// own leading comma, so the caller can append it to the size without a test.
std::string Version(const std::string& path) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (!size) return "";
  std::vector<BYTE> block(size);
  void* value = nullptr;
  UINT length = 0;
  // The root block "\\" holds the fixed version info; `value` points into `block` and is good only
  // as long as that lives.
  if (!GetFileVersionInfoA(path.c_str(), handle, size, block.data()) ||
      !VerQueryValueA(block.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
    return "";
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
  char text[64];
  // Each 32-bit half carries two numbers, the high word first: 0x0003000A and 0x00010002 print as
  // 3.10.1.2.
  snprintf(text, sizeof text, ", version %u.%u.%u.%u", unsigned(info->dwFileVersionMS >> 16),
           unsigned(info->dwFileVersionMS & 0xFFFF), unsigned(info->dwFileVersionLS >> 16),
           unsigned(info->dwFileVersionLS & 0xFFFF));
  return text;
}

// Splits at line feeds and drops one carriage return before each. "a\r\n\r\nb" prints "a", an
// empty line and "b"; a line feed at the very end adds no further line.
void PrintText(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    printf("      %s\n", line.c_str());
    start = end + 1;
  }
}

// Registry strings may be stored with or without their NUL, so all trailing ones are cut: the
// bytes 41 00 42 00 00 00 give "AB". An odd last byte is dropped by the halving.
std::string Utf16Text(const std::vector<BYTE>& data) {
  std::u16string wide(data.size() / 2, u'\0');
  memcpy(wide.data(), data.data(), wide.size() * 2);
  while (!wide.empty() && wide.back() == u'\0') wide.pop_back();
  return standin::WideToUtf8(wide);
}

// Four bytes 01 00 00 00 read "number 1" as REG_DWORD and "binary 1" as REG_BINARY. A value of
// either type with another size falls through to its type and byte count, as a REG_MULTI_SZ does.
std::string DataText(DWORD type, const std::vector<BYTE>& data) {
  if ((type == REG_DWORD || type == REG_BINARY) && data.size() == 4) {
    uint32_t number;
    memcpy(&number, data.data(), 4);
    return (type == REG_DWORD ? "number " : "binary ") + std::to_string(number);
  }
  if (type == REG_SZ || type == REG_EXPAND_SZ) return "\"" + Utf16Text(data) + "\"";
  return "type " + std::to_string(type) + ", " + std::to_string(data.size()) + " bytes";
}

}  // namespace

// Only reads and prints; whatever is not there gets a line saying so and the report goes on.
void ReportMachine(const char* title, const MachinePlaces& places) {
  printf("machine %s:\n", title);
  printf("  files:\n");
  for (const std::string& path : places.files) {
    // The error_code forms keep a path that cannot be examined from throwing; it then counts as
    // absent.
    std::error_code error;
    std::string host = Host(path);
    // Folders are tested first, since `exists` is true for them too and they have no meaningful
    // file size.
    if (fs::is_directory(host, error))
      printf("    %s: folder\n", path.c_str());
    else if (fs::exists(host, error))
      printf("    %s: %llu bytes%s\n", path.c_str(), static_cast<unsigned long long>(fs::file_size(host, error)),
             Version(path).c_str());
    else
      printf("    %s: absent\n", path.c_str());
  }

  printf("  spooler:\n");
  if (auto driver = standin::spooler::FindDriver(places.driver)) {
    printf("    driver \"%s\" version %u: %s, data %s, configuration %s, help %s, monitor \"%s\"\n",
           driver->name.c_str(), unsigned(driver->version), driver->driverPath.c_str(), driver->dataFile.c_str(),
           driver->configFile.c_str(), driver->helpFile.c_str(), driver->monitor.c_str());
    for (const std::string& file : driver->dependentFiles) printf("      dependent file %s\n", file.c_str());
  } else {
    printf("    driver \"%s\": not installed\n", places.driver.c_str());
  }
  if (auto printer = standin::spooler::FindPrinter(places.printer)) {
    printf("    printer \"%s\": driver \"%s\", print processor %s, data type %s, attributes 0x%X\n",
           printer->name.c_str(), printer->driver.c_str(), printer->printProcessor.c_str(), printer->datatype.c_str(),
           unsigned(printer->attributes));
    // Asked only when the printer was found, because the values are looked up under its name.
    for (const std::string& name : places.printerData) {
      auto value = standin::spooler::GetData(places.printer, name);
      printf("      printer data %s: %s\n", name.c_str(), value ? DataText(value->type, value->data).c_str() : "absent");
    }
  } else {
    printf("    printer \"%s\": absent\n", places.printer.c_str());
  }
  for (const std::string& name : places.printProcessors) {
    auto processor = standin::spooler::FindPrintProcessor(name, "");
    printf("    print processor %s: %s\n", name.c_str(), processor ? processor->file.c_str() : "not installed");
  }
  for (const auto& call : standin::spooler::ListDocumentPropertiesCalls())
    printf("    document properties opened for \"%s\" (mode %u)\n", call.printer.c_str(), unsigned(call.mode));

  printf("  registry:\n");
  for (const std::string& key : places.registryKeys) {
    // Testing the key itself keeps the two cases apart: an absent key says so, while one without
    // values prints just its name.
    if (!standin::registry::KeyExists(key)) {
      printf("    %s: absent\n", key.c_str());
      continue;
    }
    printf("    %s\n", key.c_str());
    for (const auto& value : standin::registry::Values(key))
      printf("      %s = %s\n", value.name.c_str(), DataText(value.type, value.data).c_str());
  }

  for (const std::string& path : places.textFiles) {
    std::string text = ReadFile(path);
    printf("  %s:%s\n", path.c_str(), text.empty() ? " absent or empty" : "");
    PrintText(text);
  }

  printf("  shortcuts in %s:\n", places.shortcutFolder.c_str());
  std::error_code error;
  // With `error` passed, a missing folder gives an empty loop instead of an exception. The entries
  // come in no specified order, so reports from two machines may list them differently.
  for (const auto& entry : fs::directory_iterator(Host(places.shortcutFolder), error)) {
    // The Windows path is put together again because ReadFile does the mapping to the host itself.
    std::string bytes = ReadFile(places.shortcutFolder + "\\" + entry.path().filename().string());
    auto link = zbtest::ReadLink(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    // "(not a link)" also stands for a link that was decoded but carries no target path; arguments
    // follow after a space when there are any.
    printf("    %s: %s%s%s\n", entry.path().filename().string().c_str(),
           link && link->targetPath ? link->targetPath->c_str() : "(not a link)",
           link && link->arguments ? " " : "", link && link->arguments ? link->arguments->c_str() : "");
  }

  printf("  moves at the next restart:\n");
  // An empty target marks a file to be deleted at the restart, not moved.
  for (const auto& move : standin::PendingDelayedMoves())
    printf("    %s -> %s\n", move.source.c_str(), move.target.empty() ? "(deleted)" : move.target.c_str());
}
