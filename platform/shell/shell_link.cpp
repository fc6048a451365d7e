// The shell link object: its ANSI link interface keeps the link's properties, and its
// file-persistence interface writes them as a link file (link_file.h), with the target's
// attributes, times and size when the target exists.
#include <standin/system.h>
#include <win/files.h>
#include <win/handles.h>
#include <win/kernel.h>
#include <win/shell.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/shell/link_file.h"
#include "platform/shell/objects.h"

namespace standin::shell {
namespace {

// Holds the properties of one link and writes them to disk on request. The text setters go through
// SetText, which refuses a null or overlong text and leaves the field alone, and then through
// Changed, which marks the object dirty only on success. Save completes a copy of the properties
// with what ReadTarget finds, lets BuildLinkFile make the bytes and WriteFileBytes store them. The
// object is reference counted and starts with one reference, which belongs to the caller of
// CreateShellLink.
HRESULT SetText(LPCSTR text, size_t limit, std::string& field) {
  if (!text || strlen(text) >= limit) return E_INVALIDARG;
  field = text;
  return S_OK;
}

// The target's attributes, times and size, when it exists.
void ReadTarget(LinkProperties& link) {
  DWORD attributes = GetFileAttributesA(link.path.c_str());
  // A missing target is no error: the link is still written, with attributes, times and size left
  // at zero.
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  link.attributes = attributes;
  // Access 0 asks for metadata only, and full sharing avoids clashes with other opens. The backup
  // flag is what allows a directory to be opened.
  HANDLE file = CreateFileA(link.path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  GetFileTime(file, &link.creation, &link.access, &link.write);
  // Only the low 32 bits are kept, as the header field has no room for more: a file of 5 GiB is
  // stored as 1 GiB. A directory keeps size 0.
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) link.size = GetFileSize(file, nullptr);
  CloseHandle(file);
}

HRESULT WriteFileBytes(LPCOLESTR name, const std::vector<BYTE>& bytes) {
  HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
  DWORD written = 0;
  // A write that stores fewer bytes than asked counts as a failure too.
  BOOL ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
  // Read before CloseHandle, which may change the last error.
  DWORD error = ok ? 0 : GetLastError();
  // A close error is reported only if the write succeeded, so the first failure wins.
  if (!CloseHandle(file) && ok) {
    ok = FALSE;
    error = GetLastError();
  }
  // A short write may leave no error code, and HRESULT_FROM_WIN32(0) would be S_OK, so a general
  // error stands in.
  return ok ? S_OK : HRESULT_FROM_WIN32(error ? error : ERROR_CAN_NOT_COMPLETE);
}

class ShellLink final : public IShellLinkA, public IPersistFile {
 public:
  // ---- IUnknown ----
  HRESULT WINAPI QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    // Both bases derive from IUnknown, so one must be chosen. Answering IUnknown through the same
    // base each time keeps the pointer equal, which COM callers use to compare identity.
    if (iid == IID_IUnknown || iid == IID_IShellLinkA) {
      *object = static_cast<IShellLinkA*>(this);
    } else if (iid == IID_IPersistFile || iid == IID_IPersist) {
      *object = static_cast<IPersistFile*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG WINAPI AddRef() override { return ++references_; }
  ULONG WINAPI Release() override {
    // The count is copied first because references_ is gone once the object deletes itself.
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // ---- IShellLinkA ----
  HRESULT WINAPI GetPath(LPSTR, int, WIN32_FIND_DATAA*, DWORD) override { return E_NOTIMPL; }
  HRESULT WINAPI GetIDList(ITEMIDLIST**) override { return E_NOTIMPL; }
  HRESULT WINAPI SetIDList(const ITEMIDLIST*) override { return E_NOTIMPL; }
  HRESULT WINAPI GetDescription(LPSTR, int) override { return E_NOTIMPL; }
  HRESULT WINAPI SetDescription(LPCSTR name) override { return Changed(SetText(name, INFOTIPSIZE, link_.description)); }
  HRESULT WINAPI GetWorkingDirectory(LPSTR, int) override { return E_NOTIMPL; }
  // The limit includes the terminator: with MAX_PATH at 260, the longest accepted text has 259
  // characters.
  HRESULT WINAPI SetWorkingDirectory(LPCSTR folder) override {
    return Changed(SetText(folder, MAX_PATH, link_.workingDirectory));
  }
  HRESULT WINAPI GetArguments(LPSTR, int) override { return E_NOTIMPL; }
  HRESULT WINAPI SetArguments(LPCSTR arguments) override {
    return Changed(SetText(arguments, INFOTIPSIZE, link_.arguments));
  }
  HRESULT WINAPI GetHotkey(WORD*) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHotkey(WORD hotkey) override {
    link_.hotKey = hotkey;
    return Changed(S_OK);
  }
  HRESULT WINAPI GetShowCmd(int*) override { return E_NOTIMPL; }
  HRESULT WINAPI SetShowCmd(int show) override {
    link_.showCommand = show;
    return Changed(S_OK);
  }
  HRESULT WINAPI GetIconLocation(LPSTR, int, int*) override { return E_NOTIMPL; }
  HRESULT WINAPI SetIconLocation(LPCSTR iconPath, int index) override {
    HRESULT result = SetText(iconPath, MAX_PATH, link_.iconPath);
    // The index changes only together with an accepted path, so a refused call leaves the old pair
    // intact.
    if (SUCCEEDED(result)) link_.iconIndex = index;
    return Changed(result);
  }
  HRESULT WINAPI SetRelativePath(LPCSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT WINAPI Resolve(HWND, DWORD) override { return E_NOTIMPL; }
  HRESULT WINAPI SetPath(LPCSTR file) override { return Changed(SetText(file, MAX_PATH, link_.path)); }

  // ---- IPersistFile ----
  HRESULT WINAPI GetClassID(CLSID* classId) override {
    if (!classId) return E_POINTER;
    *classId = CLSID_ShellLink;
    return S_OK;
  }
  // S_FALSE also passes SUCCEEDED, so callers must compare the result with S_OK.
  HRESULT WINAPI IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
  HRESULT WINAPI Load(LPCOLESTR, DWORD) override { return E_NOTIMPL; }
  HRESULT WINAPI Save(LPCOLESTR fileName, BOOL remember) override {
    // A null name means the file remembered from an earlier save; if there is none, the name is
    // empty and the call is refused.
    std::u16string name = fileName ? WideFrom(fileName) : file_;
    if (name.empty()) return E_INVALIDARG;
    // Target data goes into a copy, so link_ never holds it and each save starts from zero values
    // instead of those of an earlier target.
    LinkProperties link = link_;
    ReadTarget(link);
    std::vector<BYTE> bytes;
    // The bytes are complete before the file is opened, so a text that does not convert leaves an
    // existing file untouched.
    if (!BuildLinkFile(link, bytes)) return E_INVALIDARG;
    HRESULT result = WriteFileBytes(name.c_str(), bytes);
    if (SUCCEEDED(result)) {
      dirty_ = false;
      if (remember) file_ = name;
    }
    return result;
  }
  HRESULT WINAPI SaveCompleted(LPCOLESTR) override { return S_OK; }
  HRESULT WINAPI GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

 private:
  // Private, so the object can end only through Release and cannot be placed on the stack.
  ~ShellLink() = default;

  HRESULT Changed(HRESULT result) {
    if (SUCCEEDED(result)) dirty_ = true;
    return result;
  }

  ObjectCount count_;
  ULONG references_ = 1;
  LinkProperties link_;
  bool dirty_ = false;
  std::u16string file_;
};

}  // namespace

// The cast picks one of the two IUnknown bases. When memory runs out the null pointer stays null,
// and CoCreateInstance reports it as E_OUTOFMEMORY.
IUnknown* CreateShellLink() { return static_cast<IShellLinkA*>(new (std::nothrow) ShellLink()); }

}  // namespace standin::shell
