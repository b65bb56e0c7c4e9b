#include "app/AppAccountPages.h"

#include "account/pages/AccountPages.h"

namespace quorin {

void InstallAppAccountPages() { InstallAccountPages(); }

}  // namespace quorin
