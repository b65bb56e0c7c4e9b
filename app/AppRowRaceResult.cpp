#include "app/AppRowRaceResult.h"

#include "engine/ui/RectTransform.h"
#include "results/finish/GameResultShareWith3rdUI.h"
#include "results/finish/ResultWidgets.h"
#include "results/history/HistoryKit.h"
#include "results/history/MyActivityUI.h"
#include "rowing/race/UnlimitSceneResultUI.h"
#include "rowing/solo/RowingRecords.h"
#include "shell/GameController.h"
#include "social/EvaluationUI.h"

namespace quorin::app {
namespace {

// Keeps the history page's rower-room record subscription with the page.
class RowRaceHistoryLink : public engine::Component {
 public:
  SubscriptionToken token;
  UnlimitSceneResultUI* view = nullptr;
  void OnDestroy() override {
    if (auto* gc = GameController::manager) gc->tinyMsgHub.Unsubscribe(token);
    token = {};
  }
};

}  // namespace

void InstallAppRowRaceResult() {
  // Joins the rowing history's hooks, which InstallAppRowing sets afresh each time the app's
  // services are installed (so this joins them each time too).
  auto priorBuilt = MyActivityUI::rowerHooks.built;
  MyActivityUI::rowerHooks.built = [priorBuilt](MyActivityUI& page) {
    if (priorBuilt) priorBuilt(page);
    auto* link = page.gameObject()->AddComponent<RowRaceHistoryLink>();
    engine::GameObject* go = HistoryKit::Group(page.gameObject(), "RowerRoomRecordUI", {0, 0}, {1920, 1080});
    link->view = UnlimitSceneResultUI::Build(go);
    link->view->InitHandle();
    // The stored race's upload bar to outside training platforms, at the page's bottom.
    link->view->shareWith3RdUI =
        ResultWidgets::MakeObject(go, "ShareWith3Rd")->AddComponent<GameResultShareWith3rdUI>();
    // The stored race's evaluation entry.
    link->view->hooks.evaluationButton = [](UnlimitSceneResultUI& view, const UploadItemInfoRower& info) {
      EvaluationBtn* btn = view.evaluationBtn ? view.evaluationBtn->GetComponent<EvaluationBtn>() : nullptr;
      if (!btn) {
        btn = EvaluationBtn::Build(view.gameObject());
        engine::ui::RectTransform::Of(btn->gameObject())->SetAnchoredPosition({600, -460});
        view.evaluationBtn = btn->gameObject();
      }
      btn->Show(info.key, info.evaluation);
    };
    link->view->Hide();
    MyActivityUI* p = &page;
    if (auto* gc = GameController::manager)
      link->token = gc->tinyMsgHub.Subscribe<RowerRoomRecordUIMessage>([p](const RowerRoomRecordUIMessage& m) {
        p->SetUIStatus(MyActivityUIStatus::RowerRecordDetailUI);
        p->titleText->text = m.data.name;
      });
  };
  auto priorStatus = MyActivityUI::rowerHooks.statusChanged;
  MyActivityUI::rowerHooks.statusChanged = [priorStatus](MyActivityUI& page) {
    if (priorStatus) priorStatus(page);
    auto* link = page.gameObject()->GetComponent<RowRaceHistoryLink>();
    if (link && link->view && page.uiStatus != MyActivityUIStatus::RowerRecordDetailUI &&
        link->view->gameObject()->activeSelf())
      link->view->Hide();
  };
}

}  // namespace quorin::app
