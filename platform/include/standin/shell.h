// What the shell stand-in shows tests: the change notifications every process of the
// machine sent (kept in the machine database), and the component objects of this process
// that are still alive.
#pragma once

#include <win/base.h>

#include <string>
#include <vector>

namespace standin::shell {

struct Notification {
  LONG event = 0;
  UINT flags = 0;
  std::string item1;  // a path item as UTF-8; empty for an item-list item or none
  std::string item2;
};

// In the order they were sent.
ZB_API std::vector<Notification> Notifications();
ZB_API void ClearNotifications();

// Objects made by CoCreateInstance in this process and not yet released.
ZB_API int LiveObjects();

}  // namespace standin::shell
