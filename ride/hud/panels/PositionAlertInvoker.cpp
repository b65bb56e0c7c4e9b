/*
 * Matches two lists by number: a point's index in positionList is the key of its text in desDict.
 * Awake fills the texts before the first check. Update paces the work, and Check measures the
 * distances and raises the banner.
 */
#include "ride/hud/panels/PositionAlertInvoker.h"

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "foundation/ScrollAlert.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/panels/PanelKit.h"
#include "engine/text/Texts.h"

namespace quorin {

void PositionAlertInvoker::Awake() {
  // The landmark texts as the map ships them.
  desDict[0] = Tr("建德绿道：连接两座小镇的十八公里绿道，沿江而行，四季皆宜骑行。");
  desDict[1] = Tr("夏日冬泳基地：江边的冬泳中心，外墙上有一支巨型温度计，于2018年7月28日开放。");
  desDict[2] = Tr("新安江水电站：1957年4月开工建设的大型水电站，江水常年清凉，江面多有云雾。");
  desDict[3] = Tr("大慈岩寺：位于城南24公里处的寺院，山崖天然形成一尊立佛。");
  desDict[4] = Tr("七里扬帆景区：风光秀丽的江段，自2000年5月起为国家级绿色通道示范段。");
  desDict[5] = Tr("航空爱国主义教育基地：设有飞行模拟器和空中交通管制模拟器的航空教育基地。");
  desDict[6] = Tr("航空小镇：围绕通用航空机场建设的航空小镇，面积3.57平方公里。");
}

void PositionAlertInvoker::Update() {
  auto* bm = panels::Ride();
  if (!bm || !bm->primaryBike) return;
  // Once a second of the loop's unscaled clock.
  sinceCheck += static_cast<float>(engine::MainLoop::Get().UnscaledDeltaTime());
  if (sinceCheck < interval) return;
  // Subtracting keeps the remainder: 1.02 s leaves 0.02 s toward the next check, so the checks do
  // not drift.
  sinceCheck -= interval;
  Check();
}

void PositionAlertInvoker::Check() {
  auto* bm = panels::Ride();
  if (!bm || !bm->primaryBike || !scrollAlert || scrollAlert->IsShown()) return;
  MBike* me = bm->primaryBike;
  engine::Vector3 at = me->bikeController ? me->bikeController->transform().Position() : me->transform().Position();
  for (size_t i = 0; i < positionList.size(); ++i) {
    auto text = desDict.find(static_cast<int>(i));
    // A point beyond the texts has nothing to say.
    if (text == desDict.end()) continue;
    engine::Vector3 d = positionList[i] - at;
    // Comparing squares spares the root. An offset of (6, 0, 8) gives 36 + 64 = 100, which is not
    // below 100, so a point exactly 10 m away stays silent.
    if (d.x * d.x + d.y * d.y + d.z * d.z < 100) {
      scrollAlert->ShowWithText(text->second, 3);
      ++shows;
    }
  }
}

}  // namespace quorin
