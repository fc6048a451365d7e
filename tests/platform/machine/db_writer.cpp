// A writer process of the machine database for the crash and two-writer tests. Usage:
//   db_writer <root> <writer> <groups>
// For each group it writes, through the spooler and registry calls, a printer data value
// of its own, the printer's shared value, a registry value, a piece of its job's data, a
// form and a driver record, each holding DbPattern(writer, group); once all of them have
// returned it prints the group's number. It first prints "job <id>".
#include <standin/registry_store.h>
#include <standin/spooler_store.h>
#include <standin/system.h>
#include <win/spooler.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "db_pattern.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  if (!standin::UseSystemRoot(argv[1])) return 3;
  int writer = atoi(argv[2]), groups = atoi(argv[3]);
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterA(const_cast<LPSTR>(zbtest::kDbPrinter), &printer, &defaults)) return 4;
  auto job = standin::spooler::StartJob(zbtest::kDbPrinter, "crash " + std::to_string(writer), "RAW");
  if (!job) return 5;
  if (!standin::registry::CreateKey(zbtest::DbRegistryKey(writer))) return 6;
  printf("job %lu\n", static_cast<unsigned long>(job->id));
  fflush(stdout);
  for (int group = 0; group < groups; ++group) {
    std::string value = zbtest::DbPattern(writer, group);
    auto* bytes = reinterpret_cast<LPBYTE>(value.data());
    std::string name = zbtest::DbValueName(writer, group);
    if (SetPrinterDataA(printer, name.data(), REG_BINARY, bytes, DWORD(value.size())) != ERROR_SUCCESS) return 10;
    if (SetPrinterDataA(printer, const_cast<LPSTR>("Shared"), REG_BINARY, bytes, DWORD(value.size())) !=
        ERROR_SUCCESS)
      return 11;
    if (!standin::registry::SetValue(zbtest::DbRegistryKey(writer), name, REG_BINARY, value.data(), value.size()))
      return 12;
    if (!standin::spooler::AppendJob(job->id, value.data(), value.size())) return 13;
    std::string formName = "F" + name;
    SIZEL size{LONG(1000 + group), LONG(value.size())};
    FORM_INFO_1A form{0, formName.data(), size, {0, 0, size.cx, size.cy}};
    if (!AddFormA(printer, 1, reinterpret_cast<LPBYTE>(&form))) return 14;
    standin::spooler::Driver driver;
    driver.name = zbtest::DbDriverName(writer, group);
    driver.driverPath = "C:\\" + name + ".DLL";
    driver.dependentFiles = {"D" + std::to_string(value.size()), name};
    if (!standin::spooler::AddDriver(driver)) return 15;
    printf("%d\n", group);
    fflush(stdout);
  }
  ClosePrinter(printer);
  return 0;
}
