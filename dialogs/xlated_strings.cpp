// LoadXlatedString: a string of the language library for the interface library, which
// has no strings of its own language. A request names either a string of the language
// library or one of the interface library's own ids, translated by the table below.
#include <common/dialog_exports.h>
#include <dialogs/language_library.h>
#include <win/kernel.h>

#include <iterator>
#include <type_traits>

namespace {

struct StringPair {
  WORD driverId;
  WORD languageId;
};

// The interface library's string ids and the language library's strings they stand for.
constexpr StringPair kStringPairs[] = {
    {1, 6007},    {2, 6010},    {3, 6011},    {4, 6012},    {5, 6013},    {6, 6014},    {7, 6015},
    {8, 6016},    {9, 6017},    {10, 6018},   {11, 6019},   {12, 6020},   {13, 6081},   {14, 6082},
    {15, 6083},   {16, 6084},   {17, 6085},   {18, 6086},   {19, 6087},   {20, 6088},   {21, 6591},
    {22, 6592},   {23, 6006},   {1000, 6104}, {1001, 6105}, {1002, 6106}, {1003, 6107}, {1004, 6108},
    {1005, 6109}, {1006, 6110}, {1007, 6111}, {1008, 6112}, {1009, 6113}, {1010, 6114}, {1011, 6115},
    {1012, 6116}, {1013, 6117}, {1014, 6120}, {1015, 6118}, {1016, 6119}, {1017, 6713}, {1018, 6714},
    {1019, 6757}, {1020, 6758}, {1021, 6759}, {1022, 6760}, {1023, 6761}, {1024, 6766}, {3003, 6628},
    {3004, 6629},
};
static_assert(std::size(kStringPairs) == 50);

constexpr bool EachIdOnce() {
  for (size_t i = 0; i < std::size(kStringPairs); ++i)
    for (size_t j = i + 1; j < std::size(kStringPairs); ++j)
      if (kStringPairs[i].driverId == kStringPairs[j].driverId) return false;
  return true;
}
static_assert(EachIdOnce());

WORD Translate(WORD driverId) {
  for (const StringPair& pair : kStringPairs)
    if (pair.driverId == driverId) return pair.languageId;
  return 0;
}

}  // namespace

// The number of characters copied (cut to the buffer, with a NUL); 0 when the id has no
// string, and 0 without writing anything for a request without a buffer.
ZB_EXPORT int WINAPI LoadXlatedString(XlatedRequest* request) {
  static_assert(std::is_same_v<decltype(&LoadXlatedString), PFN_LoadXlatedString>);
  if (!request || !request->buffer || request->bufferSize == 0) return 0;
  WORD id = request->flag ? request->id : Translate(request->id);
  if (id == 0 || !LanguageLibrary()) return 0;
  return LoadStringA(LanguageLibrary(), id, request->buffer, request->bufferSize);
}
