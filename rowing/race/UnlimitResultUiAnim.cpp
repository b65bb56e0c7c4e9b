/*
 * Sets up the inherited pager when enabled with both pages present, and forwards its page switches
 * to the result page.
 */
#include "rowing/race/UnlimitResultUiAnim.h"

#include "rowing/race/UnlimitSceneResultUI.h"

namespace quorin {

void UnlimitResultUiAnim::OnEnable() {
  if (dataUI && rankUI) SetData();
}

void UnlimitResultUiAnim::SetData() {
  itemObjs = {dataUI, rankUI};
  Begin();
}

void UnlimitResultUiAnim::BeforeSwitch(bool next) {
  if (resultUI) resultUI->Switch(next);
}

}  // namespace quorin
