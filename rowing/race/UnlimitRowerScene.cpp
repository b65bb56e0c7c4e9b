/*
 * Turns a modelled rowing course into one of another size by moving and cloning its template
 * objects. Start reads the race, rounds the lanes through HandlePlayerNum and calls InitScene,
 * which gets pure numbers from PlanCourse and then applies them. The counts assume the template
 * itself stays in place as the first item, so they give the clones to add. Order matters while
 * applying: finish objects move before they are cloned, and a buoy line is filled before it is
 * copied sideways.
 */
#include "rowing/race/UnlimitRowerScene.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <tuple>

#include "engine/Log.h"
#include "rowing/rooms/RowerRoomManager.h"

namespace quorin {
namespace {

using engine::GameObject;
using engine::Vector3;

int Trunc(float v) { return static_cast<int>(v); }  // towards zero
// Rounds up to groups of four: 5 and 8 lanes give 2, 9 lanes give 3.
int CeilQuarter(int n) { return (n + 3) / 4; }

Vector3 Along(float m) { return {0, 0, m}; }
Vector3 Across(float m) { return {m, 0, 0}; }

void Move(GameObject* go, Vector3 by) {
  if (go) go->transform().SetLocalPosition(go->transform().localPosition() + by);
}

// A clone of `tpl` under `parent` at the template's position plus `offset`.
GameObject* CloneAt(GameObject& tpl, GameObject* parent, Vector3 offset) {
  GameObject* c = CloneObject(tpl, parent);
  // Sets the world position, replacing the local one CloneObject copied, so the offset counts from
  // the template and not from the parent.
  c->transform().SetPosition(tpl.transform().Position() + offset);
  return c;
}

}  // namespace

UnlimitRowerScene* UnlimitRowerScene::current = nullptr;

std::string FloatText(float v) {
  std::ostringstream out;
  // Seven significant digits; the stream's default of six would turn 1234.567 into 1234.57.
  out.precision(7);
  out << v;
  return out.str();
}

CoursePlan PlanCourse(int n, float d) {
  CoursePlan p;
  p.lanes = n;
  p.distance = d;
  // The form !(d > 0) refuses NaN as well. A refused plan keeps the requested lanes and distance,
  // but valid stays false and the counts stay zero.
  if (n < 1 || n > 20 || !(d > 0) || d > 3500) return p;
  p.valid = true;
  p.finishShift = -(UnlimitRowerScene::initmatchDistance - d);
  const float r = d - 350;
  p.yellowHidden = r <= 0;
  // For 500 m, r is 150 and gives 13 clones. From the modelled template at 100 m they stand at 110
  // to 230 m, ending before the finish zone's red buoys, which reach back to 260 m.
  p.yellowPerLine = std::max(0, Trunc(r / 10) - 2);
  p.buoyLineCopies = n;
  // The template stands at the start, so 500 m gets 9 clones at 10 to 90 m. A course of 100 m or
  // less drops one more to stay clear of the finish: 50 m gets 3, the last at 30 m.
  p.startRedCount = Trunc(std::min(d, 100.0f) / 10) - 1 - (d <= 100 ? 1 : 0);
  p.startRedCount = std::max(0, p.startRedCount);
  const float e = d - 100;
  p.endRedHidden = e <= 0;
  // Counted back from the finish over at most 250 m: a 500 m race gets 24 clones, the furthest 240
  // m before the line.
  p.endRedCount = std::max(0, Trunc(std::min(e, 250.0f) / 10) - 1);
  p.umpireCount = std::max(0, Trunc(d / 500) - 1);
  // Negative moves the bank inwards: 4 lanes give -54 m, 12 lanes give +54 m.
  p.rightBankShift = -UnlimitRowerScene::GetMoveWidth(n);
  // The template already shows 250 and the finish has its own board, hence the minus 2: 2000 m
  // gives six clones, marked 500 to 1750.
  const int boards = Trunc(d / 250) - 2;
  for (int i = 0; i < boards; ++i) p.boardMarks.push_back(250 * (i + 1) + 250);
  p.dockCopies = CeilQuarter(n) - 1;
  p.lineCopies = CeilQuarter(n) - 1;
  return p;
}

void UnlimitDemoCamera::ShowCamera() {
  if (showCamera) showCamera->SetActive(true);
}

void ADShowItem::SetContent(float distance) {
  distanceText = FloatText(distance);
  distanceTwoText = distanceText;
}

GameObject* CloneObject(const GameObject& source, GameObject* parent) {
  auto copy = GameObject::Create(source.name(), parent);
  GameObject* c = copy.get();
  c->tag = source.tag;
  c->layer = source.layer;
  c->transform().SetLocalPosition(source.transform().localPosition());
  c->transform().SetLocalRotation(source.transform().localRotation());
  c->transform().SetLocalScale(source.transform().localScale());
  // ADShowItem is the one component carried over; a template that relies on another would lose it
  // in its clones.
  if (auto* board = source.GetComponent<ADShowItem>()) *c->AddComponent<ADShowItem>() = *board;
  for (const auto& child : source.children()) CloneObject(*child, c);
  // Clones of an inactive template are inactive too, which InitScene relies on for hidden buoy
  // lines.
  if (!source.activeSelf()) c->SetActive(false);
  return c;
}

UnlimitRowerScene* UnlimitRowerScene::BuildModel(GameObject* root) {
  auto make = [](const char* name, GameObject* parent, Vector3 at) {
    GameObject* go = GameObject::Create(name, parent).get();
    go->transform().SetLocalPosition(at);
    return go;
  };
  auto* s = root->AddComponent<UnlimitRowerScene>();
  // Lane 1 is centred at 8 + 13.5 = 21.5, so its left boundary lies half a lane before that, at
  // 14.75.
  const float left = matchOffset + matchWidth / 2;  // the boundary left of lane 1
  const float right = matchOffset + matchWidth * (initPlayerNum + 1);
  GameObject* water = make("Water", root, {});
  s->yellowSphereColumn = make("YellowSphereColumn", water, {left, 0, 0});
  s->yellowSphere = make("YellowSphere", s->yellowSphereColumn, {0, 0, 100});
  s->redSphereColumn = make("RedSphereColumn", water, {left, 0, 0});
  s->startRedSmallSphere = make("StartRedSmallSphere", s->redSphereColumn, {0, 0, 0});
  s->endRedsmallSphereColumn = make("EndRedSmallSphereColumn", s->redSphereColumn, {0, 0, initmatchDistance});
  s->endRedsmallSphere = make("EndRedSmallSphere", s->endRedsmallSphereColumn, {});
  s->endRedBigSphereColumn = make("EndRedBigSphereColumn", water, {left, 0, initmatchDistance});
  s->umpireColumn = make("UmpireColumn", water, {right, 0, 0});
  s->umpire = make("Umpire", s->umpireColumn, {});
  GameObject* boards = make("Boards", root, {});
  s->ad = make("AD", boards, {0, 0, 250});
  s->ad->AddComponent<ADShowItem>()->SetContent(250);
  s->endAd = make("EndAD", boards, {0, 0, initmatchDistance});
  s->endText = GameObject::Create("EndText", s->endAd).get()->AddComponent<engine::ui::Text>();
  s->endAdText = GameObject::Create("EndADText", s->endAd).get()->AddComponent<engine::ui::Text>();
  s->endText->SetText("2000");
  s->endAdText->SetText("2000");
  GameObject* lines = make("Lines", root, {});
  s->startLine = make("StartLine", lines, {matchOffset, 0, 0});
  s->endLine = make("EndLine", lines, {matchOffset, 0, initmatchDistance});
  s->dock = make("Dock", lines, {matchOffset, 0, -10});
  s->allWaveProof = make("AllWaveProof", root, {0, 0, initmatchDistance + 30});
  s->rightWaveProof = make("RightWaveProof", root, {right + 10, 0, 0});
  s->rainforestTerrain = make("RainforestTerrain", root, {-20, 0, 0});
  s->townTerrain = make("TownTerrain", root, {-20, 0, 0});
  s->rightRainforestTerrin = make("RightRainforestTerrain", root, {right + 20, 0, 0});
  s->rightTownTerrin = make("RightTownTerrain", root, {right + 20, 0, 0});
  s->rightUnlimitMesh = make("RightUnlimitMesh", root, {right + 20, 0, 0});
  for (auto [field, name, x] : {std::tuple{&s->demoCamera_4P, "DemoCamera_4P", 40.0f},
                                std::tuple{&s->demoCamera_8P, "DemoCamera_8P", 70.0f}}) {
    GameObject* mount = make(name, root, {x, 25, -40});
    *field = mount->AddComponent<UnlimitDemoCamera>();
    (*field)->showCamera = make("ShowCamera", mount, {});
    (*field)->showCamera->SetActive(false);
    mount->SetActive(false);
  }
  return s;
}

void UnlimitRowerScene::Awake() { current = this; }

void UnlimitRowerScene::OnDestroy() {
  // Clears the pointer only if it is still this one, so a late teardown cannot wipe out a newer
  // scene's entry.
  if (current == this) current = nullptr;
}

UnlimitRowerScene::Race UnlimitRowerScene::ReadRace() const {
  if (raceSource) return raceSource();
  Race race;
  RowerRoomManager* rooms = RowerRoomManager::Instance();
  // Both flags stay false here, so Start keeps the component's own values: by default 2 players,
  // rounded to 4 lanes, over 500 m.
  if (!rooms) return race;
  race.hasDetail = rooms->detailInfo.eid != 0 || rooms->detailInfo.distance > 0;
  race.distance = static_cast<float>(rooms->detailInfo.distance);
  race.mapId = rooms->detailInfo.map_id;
  race.hasParticipants = true;
  race.participants = static_cast<int>(rooms->participantInfoDic.size());
  return race;
}

void UnlimitRowerScene::Start() {
  const Race race = ReadRace();
  if (race.hasDetail) {
    matchDistance = race.distance;
    if (race.mapId == 11 || race.mapId == 10) {
      engine::SetActiveFast(rightRainforestTerrin, race.mapId == 11);
      engine::SetActiveFast(rightTownTerrin, race.mapId == 10);
    }
  }
  if (race.hasParticipants) playerNum = race.participants;
  HandlePlayerNum();
  InitScene(playerNum);
}

void UnlimitRowerScene::HandlePlayerNum() {
  // 5 becomes 8 and 8 stays. 0 stays 0 and 21 becomes 24, both of which PlanCourse refuses.
  if (playerNum % 4 != 0) playerNum = playerNum / 4 * 4 + 4;
}

// Expects an untouched course: moves are relative and clones accumulate, so a second call would
// build on top of the first.
void UnlimitRowerScene::InitScene(int num) {
  const CoursePlan plan = PlanCourse(num, matchDistance);
  if (!plan.valid) {
    engine::Log::Warning("errorInitScene");
    return;
  }
  const Race race = ReadRace();
  if (race.hasDetail) {
    // A map other than 10 or 11 switches both terrains off here, whereas Start then leaves the
    // right-hand ones as they are.
    engine::SetActiveFast(rainforestTerrain, race.mapId == 11);
    engine::SetActiveFast(townTerrain, race.mapId == 10);
  }
  const int n = plan.lanes;
  const float d = plan.distance;
  // Finish objects first: the finish-zone buoys and the finish line are cloned from them.
  for (GameObject* go : {endAd, endLine, allWaveProof, endRedsmallSphereColumn, endRedBigSphereColumn})
    Move(go, Along(plan.finishShift));
  if (endText) endText->SetText(FloatText(d));
  if (endAdText) endAdText->SetText(FloatText(d));

  // Yellow buoys: one line filled, then copied per lane boundary.
  if (yellowSphereColumn) {
    // Done before the line is copied, so the copies come out hidden as well.
    if (plan.yellowHidden) yellowSphereColumn->SetActive(false);
    if (yellowSphere)
      for (int i = 0; i < plan.yellowPerLine; ++i) CloneAt(*yellowSphere, yellowSphereColumn, Along(10.0f * (i + 1)));
    // The original and n copies mark n + 1 lane boundaries; the copies take along the buoys added
    // above.
    for (int i = 1; i <= n && yellowSphereColumn->parent(); ++i)
      CloneAt(*yellowSphereColumn, yellowSphereColumn->parent(), Across(matchWidth * i));
  }

  // Red buoys of the start and finish zones, then the red line per lane boundary.
  if (redSphereColumn && redSphereColumn->parent()) {
    for (int i = 0; i < plan.startRedCount && startRedSmallSphere && startRedSmallSphere->parent(); ++i)
      CloneAt(*startRedSmallSphere, startRedSmallSphere->parent(), Along(10.0f * (i + 1)));
    if (plan.endRedHidden && endRedsmallSphereColumn) endRedsmallSphereColumn->SetActive(false);
    for (int i = 0; i < plan.endRedCount && endRedsmallSphere && endRedsmallSphere->parent(); ++i)
      CloneAt(*endRedsmallSphere, endRedsmallSphere->parent(), Along(-10.0f * (i + 1)));
    // In the modelled course the finish-zone column is a child of this one, so a single copy
    // carries both zones.
    for (int i = 1; i <= n; ++i) CloneAt(*redSphereColumn, redSphereColumn->parent(), Across(matchWidth * i));
  }

  if (umpire && umpireColumn)
    for (int i = 0; i < plan.umpireCount; ++i) CloneAt(*umpire, umpireColumn, Along(500.0f * (i + 1)));

  // The umpire clones are children of umpireColumn and shift with it.
  for (GameObject* go : {rightTownTerrin, rightRainforestTerrin, rightWaveProof, rightUnlimitMesh, umpireColumn})
    Move(go, Across(plan.rightBankShift));

  if (ad && ad->parent())
    for (size_t i = 0; i < plan.boardMarks.size(); ++i) {
      GameObject* board = CloneAt(*ad, ad->parent(), Along(250.0f * static_cast<float>(i + 1)));
      // The clone still carries the template's text, so its own mark is written over it.
      if (auto* item = board->GetComponent<ADShowItem>()) item->SetContent(static_cast<float>(plan.boardMarks[i]));
    }

  if (dock && dock->parent())
    for (int i = 0; i < plan.dockCopies; ++i) CloneAt(*dock, dock->parent(), Across(4 * matchWidth * (i + 1)));

  for (int i = 0; i < plan.lineCopies; ++i) {
    // One piece serves four lanes, so the step is 54 m: 12 lanes get copies at 54 and 108 m.
    if (startLine && startLine->parent()) CloneAt(*startLine, startLine->parent(), Across(4 * matchWidth * (i + 1)));
    if (endLine && endLine->parent()) CloneAt(*endLine, endLine->parent(), Across(4 * matchWidth * (i + 1)));
  }
  applied_ = plan;
}

}  // namespace quorin
