// "T" applies a template file USERn.TMP to the record on screen; "+" adds a
// new user at the record number the host's name index hands out.
#pragma once

#include "userlog/editor_ops.h"

namespace kesto {

After ApplyTemplate(UserlogSession& s);
After AddUser(UserlogSession& s);

}  // namespace kesto
