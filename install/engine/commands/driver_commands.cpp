// The driver and printer commands (see driver_commands.h). Their work is not built yet:
// the two commands with their own Process do nothing, and each line that applies is
// taken as done.
#include "install/engine/commands/driver_commands.h"

namespace {

CStdStr TextOf(const char* text) { return text ? CStdStr(text) : CStdStr(); }

}  // namespace

UpdateDepFilesInfo::UpdateDepFilesInfo(ZemdrvinEngine* engine, DRIVER_INFO_3A* driver, int32_t level)
    : GenericInfo(engine, "UpdateDependentFiles"), driver_(driver), level_(level) {}
bool UpdateDepFilesInfo::Process() { return true; }
bool UpdateDepFilesInfo::HandleCommand(const std::vector<CStdStr>&) { return true; }

PrtDrvDataInfo::PrtDrvDataInfo(ZemdrvinEngine* engine, PRINTER_INFO_2A* printer)
    : GenericInfo(engine, "ZemPrtDrvData", TextOf(printer->pDriverName)), printerName_(TextOf(printer->pPrinterName)) {}
bool PrtDrvDataInfo::HandleCommand(const std::vector<CStdStr>&) { return true; }

MonitorInfo::MonitorInfo(ZemdrvinEngine* engine, DRIVER_INFO_3A* driver, int32_t level, PRINTER_INFO_2A* printer)
    : GenericInfo(engine, "ZemAssociateMonitor"), driver_(driver), level_(level), printer_(printer) {}
bool MonitorInfo::HandleCommand(const std::vector<CStdStr>&) { return true; }

ProcessorInfo::ProcessorInfo(ZemdrvinEngine* engine, PRINTER_INFO_2A* printer)
    : GenericInfo(engine, "PrintProcessor"), printer_(printer) {}
bool ProcessorInfo::Process() { return true; }
bool ProcessorInfo::HandleCommand(const std::vector<CStdStr>&) { return true; }
