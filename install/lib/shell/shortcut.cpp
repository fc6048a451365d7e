// Shortcut (see shortcut.h).
#include "install/lib/shell/shortcut.h"

#include <win/files.h>
#include <win/shell.h>

#include <memory>

#include "install/lib/debug_log.h"
#include "install/lib/files/file_op.h"
#include "install/lib/text/text_convert.h"

namespace {

// Releases a COM interface when it goes.
struct Releaser {
  // Every COM interface derives from IUnknown, so this one deleter serves both IShellLinkA and
  // IPersistFile; the count must drop through Release, since COM objects are not deleted.
  void operator()(IUnknown* object) const {
    if (object) object->Release();
  }
};
template <class T>
using ComPtr = std::unique_ptr<T, Releaser>;

// A conversion result of text_convert.h, released with delete[].
template <class Char>
using Converted = std::unique_ptr<Char[]>;

}  // namespace

// Only the directory of `where` goes into linkFile, while `folder` keeps the whole object for the
// shell notification. An item name "Editor" gives "Editor.LNK".
void Shortcut::SetLocation(const PathObject& where, const CStdStr& itemName) {
  folder = where;
  linkFile.SetDirectory(where.GetDirectory());
  linkFile.SetFileName(itemName + ".LNK");
}

// Works in stages that each need the one before: folder, link object, properties, save,
// notification. A refused property does not end the run at once, so the log names every refusal of
// one attempt.
bool Shortcut::CreateLink() {
  if (!linkFile.HasDirectory()) return false;
  CStdStr linkFolder = linkFile.GetDirectory();
  if (GetFileAttributesA(linkFolder.c_str()) == INVALID_FILE_ATTRIBUTES && !FileOp::MakePath(linkFile)) return false;
  // Asked again because MakePath may just have made the folder, and because an ordinary file can
  // hold that name.
  DWORD attributes = GetFileAttributesA(linkFolder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;

  IShellLinkA* rawLink = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&rawLink))))
    return false;
  ComPtr<IShellLinkA> link(rawLink);
  // A second interface of the same object: the properties go in through IShellLinkA, the file is
  // written through IPersistFile.
  IPersistFile* rawPersist = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawPersist)))) return false;
  ComPtr<IPersistFile> persist(rawPersist);

  bool result = true;
  CStdStr targetPath = target.GetFullPath();
  Converted<char> path(AllocCString(targetPath));
  if (!path || FAILED(link->SetPath(path.get()))) {
    GetDebugLog() << "Shortcut::CreateLink: failed to set shortcut path: " << targetPath << std::endl;
    result = false;
  }
  if (!arguments.empty() && FAILED(link->SetArguments(arguments.c_str()))) {
    GetDebugLog() << "Shortcut::CreateLink: failed to set shortcut arguments: " << arguments << std::endl;
    result = false;
  }
  CStdStr workingDirectory = target.GetDirectory();
  // Windows reads a bare "C:" as the current folder of that drive, so "C:" becomes "C:\".
  if (workingDirectory.size() == 2) workingDirectory += "\\";  // a drive alone means its root
  if (FAILED(link->SetWorkingDirectory(workingDirectory.c_str()))) {
    GetDebugLog() << "Shortcut::CreateLink: failed to set working directory: " << workingDirectory << std::endl;
    result = false;
  }
  if (!description.empty() && FAILED(link->SetDescription(description.c_str()))) {
    GetDebugLog() << "Shortcut::CreateLink: failed to set comment: " << description << std::endl;
    result = false;
  }
  if (iconPath.HasFileName()) {
    CStdStr icon = iconPath.GetFullPath();
    if (FAILED(link->SetIconLocation(icon.c_str(), iconIndex))) {
      GetDebugLog() << "Shortcut::CraeteLink: failed to set icon path: " << icon << std::endl;
      GetDebugLog() << "\twith icon number: " << iconIndex << std::endl;
      result = false;
    }
  }
  // Leaving before Save keeps an existing link file untouched.
  if (!result) return false;

  CStdStr linkPath = linkFile.GetFullPath();
  // IPersistFile takes a wide path even though the link interface is the ANSI one.
  Converted<WCHAR> wideLink(AllocWideString(linkPath));
  if (!wideLink || FAILED(persist->Save(wideLink.get(), TRUE))) {
    GetDebugLog() << "Shortcut::CreateLink: failed to save shortcut: " << linkPath << std::endl;
    return false;
  }
  CStdStr notified = folder.GetFullPath();
  // SHCNF_PATHA announces an ANSI path.
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, notified.c_str(), nullptr);
  return true;
}
