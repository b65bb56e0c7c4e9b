/*
 * Exercises the widgets on a test canvas with simulated pointer, keyboard and frame loop, then
 * compares positions, colours, texts and callback counts with worked values. Many widgets apply a
 * change in their next update, so the number of frames run between an action and its check is part
 * of what a test states. Checks made with no frame in between show that the effect is immediate.
 * The list tests share one scroll view through the fixture, which MakeList has to set up before
 * ScrollTo is used.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiTestSupport.h"
#include "foundation/widgets/ButtonWidgets.h"
#include "foundation/widgets/ChoiceItems.h"
#include "foundation/widgets/DisabledTapReason.h"
#include "foundation/widgets/InputWidgets.h"
#include "foundation/widgets/RecyclingScrollView.h"
#include "foundation/widgets/ScrollAndPointer.h"
#include "foundation/widgets/SlidingWidgets.h"
#include "foundation/widgets/TextEffects.h"
#include "foundation/widgets/ToggleWidgets.h"

namespace quorin {
namespace {

using engine::GameObject;
using engine::Vector2;
using engine::ui::EventSystem;
using engine::ui::RectTransform;

// Adds frame stepping and a ready-made list to the engine's UI test base. `scroll_` points at the
// scroll view of the latest MakeList call and is null before it.
class WidgetsTest : public engine::ui::test::UiTest {
 protected:
  // Runs n frames of a sixtieth of a second, so 30 frames are half a second of engine time.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) loop().RunFrame(1.0 / 60);
  }
  // A vertical list view of `viewHeight` with rows of `rowHeight` and no gap.
  RecyclingScrollView* MakeList(float viewHeight, float rowHeight) {
    auto* canvas = MakeCanvas("Canvas");
    auto* view = MakeRect(canvas, "List", {}, {400, viewHeight});
    auto* content = GameObject::Create("Content", view).get();
    auto* crt = RectTransform::Of(content);
    // Content hangs from the view's top edge with its pivot there, so its anchored y equals the
    // distance scrolled: y = 250 means 250 units of rows are above the view.
    crt->anchorMin = {0, 1};
    crt->anchorMax = {1, 1};
    crt->pivot = {0.5f, 1};
    crt->sizeDelta = {0, 0};
    auto* sr = view->AddComponent<engine::ui::ScrollRect>();
    sr->content = crt;
    sr->horizontal = false;
    // Clamping and no inertia keep the content from overshooting or drifting on after a drag,
    // which would blur the positions the tests compare.
    sr->movementType = engine::ui::MovementType::Clamped;
    sr->inertia = false;
    auto* tmpl = MakeRect(canvas, "Row", {}, {400, rowHeight});
    tmpl->SetActive(false);
    auto* list = view->AddComponent<RecyclingScrollView>();
    list->itemPrefab = tmpl;  // set after the component woke, as pages do
    scroll_ = sr;
    return list;
  }
  // Moves the content directly and raises the scroll event by hand, so the list reacts within this
  // call and no frame is needed. The position is not limited here, which lets a test go past the
  // end of the data.
  void ScrollTo(float y) {
    auto p = scroll_->content->anchoredPosition();
    scroll_->content->SetAnchoredPosition({p.x, y});
    scroll_->onValueChanged.Invoke(scroll_->normalizedPosition());
  }
  engine::ui::ScrollRect* scroll_ = nullptr;
};

// Six rows of 100 fill the view of 600, and the window holds two more, hence 8. At y = 250 two
// whole rows have gone past the top, so the window runs from 2 to 2 + 8 - 1 = 9.
TEST_F(WidgetsTest, RecyclingListWindowFollowsTheScrollPosition) {
  auto* list = MakeList(600, 100);
  std::map<GameObject*, int> shown;
  list->SetUpdateItemFunc([&](GameObject* row, int i) { shown[row] = i; });
  list->InitScrollViewData(5);
  EXPECT_EQ(list->calItemNum, 8);
  EXPECT_EQ(list->itemList.size(), 5u);  // fewer entries than the view holds: no recycling

  list->InitScrollViewData(100);
  ASSERT_EQ(list->itemList.size(), 8u);
  ScrollTo(250);
  EXPECT_EQ(list->firstIndex, 2);
  EXPECT_EQ(list->lastIndex, 9);
  // The list must stay in index order after recycling: a row object moved from one end to the
  // other has to change its place in itemList, its name and its bound index together.
  for (size_t i = 0; i < list->itemList.size(); ++i) {
    EXPECT_EQ(shown[list->itemList[i]], 2 + static_cast<int>(i));
    EXPECT_EQ(list->itemList[i]->name(), "Row" + std::to_string(2 + i));
  }
  // Scrolling back up has to recycle in the other direction as well: 150 leaves one whole row
  // above the view.
  ScrollTo(150);
  EXPECT_EQ(list->firstIndex, 1);
}

// Uses real drags instead of ScrollTo, so that rows are recycled by the scroll view's own events.
// The set of bound indices shows that no entry was skipped on the way, and the highest index shows
// that none past 499 was asked for.
TEST_F(WidgetsTest, LongListDraggedEndToEndBindsEveryIndexWithABoundedWindow) {
  auto* list = MakeList(600, 100);
  std::set<int> bound;
  int loadMore = 0, maxIndex = -1;
  list->SetUpdateItemFunc([&](GameObject*, int i) {
    bound.insert(i);
    maxIndex = std::max(maxIndex, i);
  });
  list->SetReqDataEvent(DragEvent::Down, [&] { ++loadMore; }, 15);
  list->InitScrollViewData(500);
  Frames(1);
  size_t most = 0;
  // A rider pulls the list up, drag after drag, until its end shows.
  for (int i = 0; i < 400 && scroll_->verticalNormalizedPosition() > 0; ++i) {
    EventSystem::DragBy(scroll_->gameObject(), {0, 150}, 3);
    Frames(1);
    int active = 0;
    // Counts active children of the content, not itemList, so a row that dropped out of the list
    // but stayed visible would be noticed too.
    for (auto& ch : list->mContentRect->gameObject()->children()) active += ch->activeSelf();
    most = std::max(most, static_cast<size_t>(active));
  }
  EXPECT_LE(scroll_->verticalNormalizedPosition(), 0.0f);
  EXPECT_EQ(bound.size(), 500u);
  EXPECT_EQ(maxIndex, 499);
  EXPECT_GE(loadMore, 1);
  EXPECT_LE(most, static_cast<size_t>(list->calItemNum));
}

// Covers emptying a list that is already scrolled down, then filling it again with fewer entries
// than before.
TEST_F(WidgetsTest, RecyclingListMendsEmptyDataAndZeroThreshold) {
  auto* list = MakeList(600, 100);
  int fills = 0, maxIndex = -1;
  list->SetUpdateItemFunc([&](GameObject*, int i) {
    ++fills;
    maxIndex = std::max(maxIndex, i);
  });
  list->InitScrollViewData(50);
  ScrollTo(1000);
  list->InitScrollViewData(0);
  EXPECT_TRUE(list->itemList.empty());
  // Reset so that the count below covers just the scroll event after emptying, not the fills from
  // the 50 entries.
  fills = 0;
  ScrollTo(1500);  // a scroll event after emptying fills nothing with old indices
  EXPECT_EQ(fills, 0);

  // A threshold of 0 is raised to 1.
  list->SetReqDataEvent(DragEvent::Down, [] {}, 0);
  EXPECT_EQ(list->reqItemNum, 1);
  ScrollTo(0);
  list->InitScrollViewData(20);
  // Cleared because the 50 entries bound earlier had higher indices than 19, which would hide the
  // result for the new data.
  maxIndex = -1;
  // Twenty rows are 2000 high and scroll by 1400 at most; going on to 3000 in steps of 40 pushes
  // the content far beyond the end.
  for (float y = 0; y <= 3000; y += 40) ScrollTo(y);
  EXPECT_EQ(maxIndex, 19);  // never past the data's end
}

// Entry 40 starts at 40 x 100 = 4000, the content position expected. The window begins one row
// earlier, at 39, which puts entry 40 in slot 1 of itemList. An index past the data still gets its
// callback, so a caller waiting for it is not left hanging, but the content does not move.
TEST_F(WidgetsTest, TopOnIndexWaitsForTheWindowThenCallsBack) {
  auto* list = MakeList(600, 100);
  list->SetUpdateItemFunc([](GameObject*, int) {});
  list->InitScrollViewData(100);
  int called = 0;
  list->TopOnIndex(40, false, [&] { ++called; });
  Frames(2);
  EXPECT_EQ(called, 1);
  // Entry 40 is at the top of the view, with one spare row above it in the window.
  EXPECT_EQ(scroll_->content->anchoredPosition().y, 4000);
  EXPECT_EQ(list->firstIndex, 39);
  EXPECT_EQ(list->itemList[1]->name(), "Row40");
  list->TopOnIndex(500, false, [&] { ++called; });  // past the data: only the callback
  Frames(2);
  EXPECT_EQ(called, 2);
  EXPECT_EQ(scroll_->content->anchoredPosition().y, 4000);
}

// Repeats start after 0.5 s and follow every 0.2 s. Holding for 1.15 s gives 0.5, 0.7, 0.9 and
// 1.1; the fifth would come at 1.3. The long hold still counts as one click.
TEST_F(WidgetsTest, ContinuePressRepeatsAfterHalfASecond) {
  auto* canvas = MakeCanvas("Canvas");
  auto* go = MakeRect(canvas, "Plus");
  go->AddComponent<engine::ui::Image>();
  auto* btn = go->AddComponent<ContinuePressBtn>();
  std::vector<double> repeats;
  int clicks = 0;
  btn->SetContent([&] { ++clicks; }, [&] { repeats.push_back(engine::Time::time()); });
  ASSERT_TRUE(EventSystem::PressOn(go));
  double start = engine::Time::time();
  while (engine::Time::time() - start < 1.15) Frames(1);
  EventSystem::Release();
  ASSERT_EQ(repeats.size(), 4u);
  const double expected[] = {0.5, 0.7, 0.9, 1.1};
  // The tolerance of 0.04 s is a little over two frames, since a repeat can only happen on a
  // frame.
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(repeats[i] - start, expected[i], 0.04);
  EXPECT_EQ(clicks, 1);

  // A short tap: one click, no repeat.
  repeats.clear();
  EXPECT_TRUE(EventSystem::Click(go));
  // Forty frames are about 0.67 s, longer than the 0.5 s delay, so a repeat left running after the
  // release would show up.
  Frames(40);
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(repeats.empty());
}

// A full hold takes 2 s, so one second shows as 0.5 in the material's `_Progress`. Letting go
// after 1.5 s drops the progress to zero without a callback; no part of it carries over to the
// next press.
TEST_F(WidgetsTest, ProgressButtonFiresOnlyAfterTheFullHold) {
  auto* canvas = MakeCanvas("Canvas");
  auto* go = MakeRect(canvas, "Stop");
  auto* img = go->AddComponent<engine::ui::Image>();
  auto* btn = go->AddComponent<ProgressButton>();
  int finished = 0;
  btn->SetFinishCallback([&] { ++finished; });
  Frames(1);
  ASSERT_TRUE(EventSystem::PressOn(go));
  loop().RunFor(1.0);
  EXPECT_NEAR(img->GetMaterial().GetFloat("_Progress"), 0.5f, 0.02f);
  loop().RunFor(0.5);
  EventSystem::Release();
  Frames(1);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(img->GetMaterial().GetFloat("_Progress"), 0.0f);

  ASSERT_TRUE(EventSystem::PressOn(go));
  // Just past the 2 s, so the finish falls inside this run. The next frame leaves roughly 0.07 s
  // of a new round, about 0.03 of progress, below the limit checked.
  loop().RunFor(2.05);
  EXPECT_EQ(finished, 1);
  Frames(1);
  EXPECT_LT(btn->Progress(), 0.05f);  // restarts although the finger stays down
  EXPECT_EQ(finished, 1);
  EventSystem::Release();
}

// The button's enabled state is picked up a frame after it changes. Each colour list runs parallel
// to targetImages, here with one entry each.
TEST_F(WidgetsTest, CustomButtonStateFollowsTheEnabledStateAndIgnoresADisabledPress) {
  auto* canvas = MakeCanvas("Canvas");
  auto* go = MakeRect(canvas, "Btn");
  auto* img = go->AddComponent<engine::ui::Image>();
  auto* button = go->AddComponent<engine::ui::Button>();
  auto* state = go->AddComponent<CustomButtonState>();
  const engine::Color normal{1, 0, 0, 1}, disabled{0.5f, 0.5f, 0.5f, 1}, pressed{0, 0, 1, 1};
  state->targetImages = {img};
  state->normalImagesColor = {normal};
  state->disabledImagesColor = {disabled};
  // Same as the normal colour, so a highlighted button looks like a resting one in these checks.
  state->highlightImagesColor = {normal};
  state->pressedImagesColor = {pressed};
  state->normalSprites = {"btn_on"};
  state->disabledSprites = {"btn_off"};
  int clicks = 0;
  state->SetClickCallback([&] { ++clicks; });
  Frames(1);
  EXPECT_EQ(img->color, normal);
  button->SetInteractable(false);
  Frames(1);
  EXPECT_EQ(img->color, disabled);
  EXPECT_EQ(img->sprite, "btn_off");
  // A press held on the disabled button must neither show the pressed colour nor end in a click.
  EventSystem::PressOn(go);
  loop().RunFor(0.3);
  EventSystem::Release();
  EXPECT_EQ(img->color, disabled);
  EXPECT_EQ(clicks, 0);
  button->SetInteractable(true);
  Frames(1);
  EventSystem::PressOn(go);
  loop().RunFor(0.3);
  EXPECT_EQ(img->color, pressed);
  EventSystem::Release();
  EXPECT_EQ(clicks, 1);
}

// The two SetContent calls each add a listener, so both callbacks run on the one switch-on.
// Switching off changes the colour but leaves the counts at 1.
TEST_F(WidgetsTest, CustomToggleRunsEveryCallbackOnlyWhenTurnedOn) {
  auto* canvas = MakeCanvas("Canvas");
  auto* go = MakeRect(canvas, "Tab");
  go->AddComponent<engine::ui::Image>();
  auto* toggle = go->AddComponent<engine::ui::Toggle>();
  auto* ct = go->AddComponent<CustomToggle>();
  ct->showText = MakeRect(go, "Label")->AddComponent<engine::ui::Text>();
  ct->selectColor = {1, 1, 1, 1};
  ct->normalColor = {0.3f, 0.3f, 0.3f, 1};
  int a = 0, b = 0;
  ct->SetContent("Rides", nullptr, [&] { ++a; });
  // This overload adds a callback and nothing else, so the label text from the call before it
  // stays.
  ct->SetContent([&] { ++b; });
  ct->ClickSelf();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(ct->showText->text, "Rides");
  EXPECT_EQ(ct->showText->color, ct->selectColor);
  toggle->SetIsOn(false);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(ct->showText->color, ct->normalColor);
}

// Plays the same switch, from tab 0 to tab 2, in both modes. Manual must leave the highlight alone
// until PlayAnim; Auto notices the change by itself.
TEST_F(WidgetsTest, ToggleSwitchAnimMovesTheHighlightInItsMode) {
  auto* canvas = MakeCanvas("Canvas");
  auto* bar = MakeRect(canvas, "Bar", {}, {600, 80});
  auto* group = bar->AddComponent<engine::ui::ToggleGroup>();
  std::vector<engine::ui::Toggle*> tabs;
  for (int i = 0; i < 3; ++i) {
    auto* t = MakeRect(bar, "Tab" + std::to_string(i), {-200.0f + 200.0f * static_cast<float>(i), 0}, {180, 80})
                  ->AddComponent<engine::ui::Toggle>();
    t->SetGroup(group);
    tabs.push_back(t);
  }
  tabs[0]->SetIsOn(true);
  auto* bg = MakeRect(bar, "Highlight")->AddComponent<engine::ui::Image>();
  for (auto mode : {ToggleSwitchAnim::ToggleSwitchAnimPlayMode::Manual, ToggleSwitchAnim::ToggleSwitchAnimPlayMode::Auto}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // Puts the row back for the second round, in which the highlight still stands at tab 2 from
    // the first. The check after one frame therefore proves that starting snaps it to tab 0.
    tabs[0]->SetIsOn(true);
    auto* anim = bar->AddComponent<ToggleSwitchAnim>();
    anim->animPlayMode = mode;
    anim->targetToggles = tabs;
    anim->toggleBg = bg;
    Frames(1);
    EXPECT_NEAR(bg->transform().Position().x, tabs[0]->transform().Position().x, 0.01f);
    tabs[2]->SetIsOn(true);
    // Half a second is well over the default animTime of 0.2 s, so a slide that started has ended
    // by the check.
    loop().RunFor(0.5);
    if (mode == ToggleSwitchAnim::ToggleSwitchAnimPlayMode::Manual) {
      EXPECT_EQ(anim->activeToggleIndex, 0);  // waits for PlayAnim
      anim->PlayAnim();
      loop().RunFor(0.5);
    }
    EXPECT_EQ(anim->activeToggleIndex, 2);
    EXPECT_NEAR(bg->transform().Position().x, tabs[2]->transform().Position().x, 0.01f);
    // Removed before the next round; otherwise two animators would move the same highlight.
    bar->DestroyComponent(anim);
    Frames(1);
  }
}

// Selection reaches the items in two ways. From code, the `selected` flag follows within a frame
// and no callback runs. A tap runs the callback immediately, while the pictures of both items
// change in the next frame.
TEST_F(WidgetsTest, ChoiceItemsFollowTheirManagerWithinAFrame) {
  auto* canvas = MakeCanvas("Canvas");
  ChoiceItemManager manager;
  std::vector<ChoiceItem*> items;
  std::vector<int> clicked;
  for (int i = 0; i < 2; ++i) {
    auto* go = MakeRect(canvas, "Item" + std::to_string(i), {-200.0f + 400.0f * static_cast<float>(i), 0});
    go->AddComponent<engine::ui::Image>();
    auto* item = go->AddComponent<ChoiceItem>();
    item->selectImage = MakeRect(go, "Select")->AddComponent<engine::ui::Image>();
    item->normalImage = MakeRect(go, "Normal")->AddComponent<engine::ui::Image>();
    // The pictures lie on top of the item and must not catch the tap, which is meant for the
    // item's own image.
    item->selectImage->raycastTarget = item->normalImage->raycastTarget = false;
    item->SetManager(&manager, i, [&clicked, i] { clicked.push_back(i); });
    items.push_back(item);
  }
  manager.SetSelectItem(items[0]);  // from code: no callback
  Frames(1);
  EXPECT_TRUE(items[0]->selected);
  EXPECT_TRUE(clicked.empty());
  ASSERT_TRUE(EventSystem::Click(items[1]->gameObject()));
  EXPECT_EQ(clicked, std::vector<int>{1});  // at once
  Frames(1);
  EXPECT_FALSE(items[0]->selected);
  EXPECT_FALSE(items[0]->selectImage->gameObject()->activeSelf());
  EXPECT_TRUE(items[1]->selectImage->gameObject()->activeSelf());
  EXPECT_FALSE(items[1]->normalImage->gameObject()->activeSelf());
}

// The four sprites are pairs: entries 0 and 1 are selected and unselected for one kind of machine,
// 2 and 3 the same for the other. The icon changes a frame after the machine or the selection
// does, with no call to the item.
TEST_F(WidgetsTest, FirstMultipleChoiceIconFollowsTheMachine) {
  auto* canvas = MakeCanvas("Canvas");
  MultipleChoiceItemManager manager;
  auto* go = MakeRect(canvas, "Mode0");
  auto* item = go->AddComponent<MultipleChoiceItem>();
  item->icon = MakeRect(go, "Icon")->AddComponent<engine::ui::Image>();
  item->confirmImage = MakeRect(go, "Confirm")->AddComponent<engine::ui::Image>();
  item->iconSps = {"bike_on", "bike_off", "spin_on", "spin_off"};
  item->SetManager(&manager, 0);
  bool spinning = false;
  MultipleChoiceItem::machineIsSpinningOrRower = [&] { return spinning; };
  manager.SetSelectItem(item);
  manager.SetConfirmItem(item);
  Frames(1);
  EXPECT_EQ(item->icon->sprite, "bike_on");
  EXPECT_TRUE(item->confirmImage->gameObject()->activeSelf());  // chosen and confirmed together
  spinning = true;
  Frames(1);
  EXPECT_EQ(item->icon->sprite, "spin_on");
  manager.SetSelectItem(nullptr);
  Frames(1);
  EXPECT_EQ(item->icon->sprite, "spin_off");
  // The hook is static and captures the local `spinning` by reference. Left in place it would
  // outlive this test and read a dead variable.
  MultipleChoiceItem::machineIsSpinningOrRower = nullptr;
}

// The widths are the seconds each segment covers and add up to the whole time. Segments before the
// last are whole minutes and the last takes the rest: 200 becomes 60 + 60 + 80, not a fourth
// segment of 20.
TEST_F(WidgetsTest, TimeAxisLabelsAreWholeMinutesAndReplaceTheLastDraw) {
  auto* canvas = MakeCanvas("Canvas");
  auto* axis = MakeRect(canvas, "Axis", {}, {600, 30})->AddComponent<CustomAxisParent>();
  struct Case {
    int sec;
    std::vector<float> widths;
  };
  const Case cases[] = {{150, {150}}, {200, {60, 60, 80}}, {240, {60, 60, 60, 60}}, {600, {180, 180, 240}},
                        {420, {120, 120, 180}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sec);
    axis->DrawItems(c.sec);
    // A frame has to pass before children are counted, so that the items of the previous draw are
    // gone from the axis.
    Frames(1);
    ASSERT_EQ(axis->Items().size(), c.widths.size());
    EXPECT_EQ(static_cast<size_t>(axis->gameObject()->ChildCount()), c.widths.size());
    for (size_t i = 0; i < c.widths.size(); ++i)
      EXPECT_EQ(axis->Items()[i]->layoutElement->flexibleWidth(), c.widths[i]);
  }
  axis->DrawItems(200);
  // Labels give the minute at which a segment ends: 60 s is "1" and 120 s is "2".
  EXPECT_EQ(axis->Items()[0]->showText->text, "1");
  EXPECT_EQ(axis->Items()[1]->showText->text, "2");
}

// Every real change of index calls back once: 1 for the default option, then 2 and 3 for the two
// moves to the right. At either end the button pointing outwards is disabled.
TEST_F(WidgetsTest, HorizontalSelectMovesWithinItsOptions) {
  auto* canvas = MakeCanvas("Canvas");
  auto* go = MakeRect(canvas, "Picker", {}, {400, 80});
  auto* pick = go->AddComponent<HorizontalSelect>();
  pick->leftBtn = MakeRect(go, "Left", {-150, 0}, {60, 60})->AddComponent<engine::ui::Button>();
  pick->rightBtn = MakeRect(go, "Right", {150, 0}, {60, 60})->AddComponent<engine::ui::Button>();
  pick->showText = MakeRect(go, "Value")->AddComponent<engine::ui::Text>();
  // One mark more than there are options, so the spare fourth has to be hidden.
  for (int i = 0; i < 4; ++i)
    pick->bottomBlocks.push_back(MakeRect(go, "Mark" + std::to_string(i))->AddComponent<engine::ui::Image>());
  Frames(1);
  int changes = 0, refused = 0;
  pick->AddOptions({"Off", "Low", "High"}, [&] { ++changes; });
  EXPECT_EQ(changes, 1);  // -1 to the default option
  EXPECT_FALSE(pick->leftBtn->interactable());
  EXPECT_FALSE(pick->bottomBlocks[3]->gameObject()->activeSelf());
  pick->MoveRight();
  EXPECT_EQ(pick->Index(), 1);
  EXPECT_EQ(pick->showText->text, "Low");
  EXPECT_EQ(pick->bottomBlocks[1]->color, pick->bottomBlockSelectColor);
  EXPECT_EQ(pick->bottomBlocks[0]->color, pick->bottomBlockNormalColor);
  pick->MoveRight();
  EXPECT_FALSE(pick->rightBtn->interactable());
  EXPECT_EQ(changes, 3);
  pick->SetIndex(2);  // same index: no callback
  EXPECT_EQ(changes, 3);
  // An index beyond the three options is ignored, not clamped or wrapped.
  pick->SetIndex(7);
  EXPECT_EQ(pick->Index(), 2);
  pick->SetIndex(0);
  // Moving onto a disabled option stays put and calls the refusal callback; it does not jump over
  // 1 to option 2.
  pick->DisableIndex({1}, [&] { ++refused; });
  pick->MoveRight();
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(pick->Index(), 0);
  // An empty list and a list of five for four marks both leave the earlier three options in force.
  pick->AddOptions({}, nullptr);
  pick->AddOptions({"a", "b", "c", "d", "e"}, nullptr);
  EXPECT_EQ(pick->optionsList.size(), 3u);  // both refused
}

// The first field gets the focus without any key press, and Tab then goes 1, 2 and back to 0.
TEST_F(WidgetsTest, InputNavigatorTabsRoundAndReturnPressesTheButtonOrSaysWhyNot) {
  auto* canvas = MakeCanvas("Canvas");
  std::vector<engine::ui::InputField*> fields;
  for (int i = 0; i < 3; ++i)
    fields.push_back(MakeRect(canvas, "Input" + std::to_string(i), {0, 100.0f * static_cast<float>(i)}, {300, 60})
                         ->AddComponent<engine::ui::InputField>());
  auto* btn = MakeRect(canvas, "Ok", {0, -200})->AddComponent<engine::ui::Button>();
  int pressed = 0;
  btn->onClick.AddListener([&] { ++pressed; });
  auto* nav = canvas->AddComponent<InputNavigator>();
  nav->inputFields = fields;
  nav->targetBtn = btn;
  Frames(1);
  EXPECT_TRUE(fields[0]->isFocused());
  for (int expected : {1, 2, 0}) {
    engine::ui::Input::PressKey(engine::ui::KeyCode::Tab);
    Frames(2);
    EXPECT_TRUE(fields[static_cast<size_t>(expected)]->isFocused()) << expected;
  }
  // A tap on the last field: Tab goes on from there, round to the first.
  fields[2]->ActivateInputField();
  // Field 0 had the focus before the tap. A navigator counting its own steps would go on to field
  // 1; reaching 0 shows that it starts from the field focused now.
  engine::ui::Input::PressKey(engine::ui::KeyCode::Tab);
  Frames(2);
  EXPECT_TRUE(fields[0]->isFocused());
  engine::ui::Input::PressKey(engine::ui::KeyCode::KeypadEnter);
  Frames(2);
  EXPECT_EQ(pressed, 1);
  // Return on a disabled button says why, as a tap on it does; one without a reason stays still.
  int told = 0;
  // Attached to the button's own object. The press count staying at 1 shows that giving the reason
  // does not also fire the click.
  auto* reason = btn->gameObject()->AddComponent<DisabledTapReason>();
  reason->button = btn;
  reason->why = [&] { ++told; };
  btn->SetInteractable(false);
  engine::ui::Input::PressKey(engine::ui::KeyCode::Return);
  Frames(2);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(pressed, 1);
  reason->why = nullptr;
  engine::ui::Input::PressKey(engine::ui::KeyCode::Return);
  Frames(2);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(pressed, 1);
}

// With a padding and gap of 10, the second chip starts at 10 + 100 + 10 = 120. A third at 230
// would end at 330, outside the width of 300, so it wraps to x = 10, one row lower: -(10 + 40 +
// 10) = -60. Layout is called directly, so no frame is needed.
TEST_F(WidgetsTest, FlowLayoutWrapsChipsIntoRows) {
  auto* canvas = MakeCanvas("Canvas");
  auto* box = MakeRect(canvas, "Tags", {}, {300, 200});
  auto* flow = box->AddComponent<AutoFlowLayout>();
  flow->_paddingX = flow->_paddingY = flow->_itemSpacing = 10;
  for (int i = 0; i < 3; ++i) MakeRect(box, "Chip" + std::to_string(i))->AddComponent<engine::ui::LayoutElement>()->SetPreferredSize(100, 40);
  MakeRect(box, "NoLayout");  // skipped
  flow->SetLayoutHorizontal();
  const Vector2 expected[] = {{10, -10}, {120, -10}, {10, -60}};
  for (int i = 0; i < 3; ++i) {
    auto p = RectTransform::Of(box->Child(i))->anchoredPosition();
    EXPECT_EQ(p.x, expected[i].x) << i;
    EXPECT_EQ(p.y, expected[i].y) << i;
  }
}

// The pointer leaves the pad during the press, yet the exit is held back until after the release,
// so a listener sees up before exit.
TEST_F(WidgetsTest, PointerEventDeliversTheExitOfAPressThatLeftAtRelease) {
  auto* canvas = MakeCanvas("Canvas");
  auto* go = MakeRect(canvas, "Pad");
  go->AddComponent<engine::ui::Image>();
  std::vector<std::string> seen;
  go->AddComponent<PointerEvent>()
      ->SetDownEvent([&] { seen.push_back("down"); })
      ->SetUpEvent([&] { seen.push_back("up"); })
      ->SetExitEvent([&] { seen.push_back("exit"); });
  ASSERT_TRUE(EventSystem::PressOn(go));
  EventSystem::PointerMove({10, 10});  // off the pad while held
  EventSystem::Release();
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "exit"}));
}

// The component sits on the popup but hides another object: taps are judged against the popup, and
// the panel named in hideObj is what disappears.
TEST_F(WidgetsTest, ClickToInvisibleHidesOnlyOnATapOutside) {
  auto* canvas = MakeCanvas("Canvas");
  auto* popup = MakeRect(canvas, "Popup", {}, {300, 300});
  popup->AddComponent<engine::ui::Image>();
  auto* cti = popup->AddComponent<ClickToInvisible>();
  auto* panel = MakeRect(canvas, "Panel", {600, 0});
  cti->hideObj = panel;
  cti->outShowImgs = {nullptr};  // an empty entry is skipped
  EventSystem::Click(popup);
  Frames(1);
  EXPECT_TRUE(panel->activeSelf());
  EventSystem::ClickAt({20, 20});
  Frames(1);
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(WidgetsTest, UnderscoreCountRoundsHalfToEvenAndKeepsOne) {
  struct Case {
    float parent, underscore;
    int count;
  };
  // 4.5 goes to 4 and 5.5 to 6, each to the even neighbour. 0.3 would round to 0 and is lifted to
  // 1, and an underscore width of 0 gives 1 instead of a division by zero.
  const Case cases[] = {{100, 9, 11}, {45, 10, 4}, {55, 10, 6}, {3, 10, 1}, {100, 0, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(TextUnderLine::UnderscoreCount(c.parent, c.underscore), c.count) << c.parent << "/" << c.underscore;
}

// The underline pictures are children of the label, one per line, and are rebuilt when the number
// of characters changes.
TEST_F(WidgetsTest, TextLineUnderlinesEveryLineAndRebuildsOnACountChange) {
  using _QRN::Scripts::Component::TextLine;
  auto* canvas = MakeCanvas("Canvas");
  auto* label = MakeRect(canvas, "Label", {}, {400, 100})->AddComponent<engine::ui::Text>();
  label->text = "one\ntwo\nthree";
  auto* line = label->gameObject()->AddComponent<TextLine>();
  Frames(2);
  ASSERT_EQ(label->gameObject()->ChildCount(), 3);
  float y = RectTransform::Of(label->gameObject()->Child(0))->anchoredPosition().y;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(label->gameObject()->Child(i)->name(), "Underline_" + std::to_string(i));
    EXPECT_EQ(RectTransform::Of(label->gameObject()->Child(i))->anchoredPosition().y, y);
  }
  // Remembers the picture object itself: the same pointer after the edit means it was kept, a new
  // one would mean a rebuild.
  auto* first = line->_lines.front();
  label->text = "one\ntwo\nthrea";  // same count: kept
  Frames(1);
  EXPECT_EQ(line->_lines.front(), first);
  label->text = "one";
  // The second frame gives the replaced pictures time to leave the label before its children are
  // counted.
  Frames(2);
  EXPECT_EQ(label->gameObject()->ChildCount(), 1);
  line->followTextColor = false;
  // Line and text get different colours, so a line still following the text would turn red instead
  // of green.
  line->lineColor = {0, 1, 0, 1};
  label->color = {1, 0, 0, 1};
  Frames(1);
  EXPECT_EQ(line->_lines.front()->color, line->lineColor);

  // Every line is underlined up to the end of its last letter, a line of one letter too.
  label->text = "x";
  Frames(2);
  EXPECT_EQ(label->gameObject()->ChildCount(), 1);
  ASSERT_EQ(line->_lines.size(), 1u);
  EXPECT_NEAR(RectTransform::Of(line->_lines[0]->gameObject())->rect().width, label->PreferredWidth(), 1);
  label->text = "one\nthree";
  Frames(2);
  ASSERT_EQ(line->_lines.size(), 2u);
  EXPECT_NEAR(RectTransform::Of(line->_lines[1]->gameObject())->rect().width,
              label->GetFont().MeasureWidth("three", static_cast<float>(label->EffectiveFontSize())), 1);
}

// Five letters have four gaps. With a spacing of 1, letter i moves by i, less half of the total 4
// when centred (-2 to 2) or all of it when right-aligned (-4 to 0). Left-aligned with a spacing of
// 2, the first letter stays and the last moves by 8.
TEST_F(WidgetsTest, TextSpacingKeepsCentredAndRightAlignedLinesInPlace) {
  auto* canvas = MakeCanvas("Canvas");
  auto* label = MakeRect(canvas, "Label", {}, {400, 60})->AddComponent<engine::ui::Text>();
  label->text = "abcde";
  auto* spacing = label->gameObject()->AddComponent<TextSpacing>();
  label->alignment = engine::ui::TextAnchor::MiddleCenter;
  Frames(1);
  EXPECT_EQ(label->glyphShiftX, (std::vector<float>{-2, -1, 0, 1, 2}));
  label->alignment = engine::ui::TextAnchor::MiddleRight;
  Frames(1);
  EXPECT_EQ(label->glyphShiftX, (std::vector<float>{-4, -3, -2, -1, 0}));
  label->alignment = engine::ui::TextAnchor::UpperLeft;
  spacing->_textSpacing = 2;
  Frames(1);
  EXPECT_EQ(label->glyphShiftX, (std::vector<float>{0, 2, 4, 6, 8}));
}

TEST_F(WidgetsTest, SlideTextPausesAtBothEnds) {
  auto* canvas = MakeCanvas("Canvas");
  auto* box = MakeRect(canvas, "Box", {}, {100, 30});
  auto* label = MakeRect(box, "Name", {}, {100, 30})->AddComponent<engine::ui::Text>();
  label->wrap = false;
  auto* slide = box->AddComponent<SlideText>();
  slide->stayDuration = 1;
  // A name 30 units wider than its box.
  std::string name;
  // Letter widths come from the font, so the name grows until it is wide enough, and the true
  // overhang, 30 or a bit more, is measured afterwards.
  while (label->PreferredWidth() < 130) {
    name += "m";
    label->text = name;
  }
  float over = label->PreferredWidth() - 100;
  Frames(1);
  auto x = [&] { return RectTransform::Of(label->gameObject())->anchoredPosition().x; };
  EXPECT_EQ(x(), 0);  // first step turns left with a pause
  loop().RunFor(0.9);
  EXPECT_EQ(x(), 0);
  loop().RunFor(0.2);
  Frames(10);
  EXPECT_FLOAT_EQ(x(), -over);
  label->text = "ok";  // fits now: back to the template position next frame
  Frames(1);
  EXPECT_EQ(x(), 0);
}

// Zooming in from 2.95 stops at exactly 3, and zooming out from 1 stays at 1. Depth is put back to
// 1 whatever it was.
TEST_F(WidgetsTest, ScrollImageToolClampsItsZoomAndSurvivesAZeroSizePicture) {
  auto* canvas = MakeCanvas("Canvas");
  auto* pic = MakeRect(canvas, "Picture", {}, {200, 200});
  auto* tool = pic->AddComponent<ScrollImageTool>();
  pic->transform().SetLocalScale({2.95f, 2.95f, 2.95f});
  tool->ScrollEvent(1, {960, 540});
  EXPECT_EQ(pic->transform().localScale().x, 3.0f);
  EXPECT_EQ(pic->transform().localScale().z, 1.0f);
  pic->transform().SetLocalScale({1, 1, 1});
  tool->ScrollEvent(-1, {960, 540});
  EXPECT_EQ(pic->transform().localScale().x, 1.0f);

  // A pivot worked out from the pointer's place within the picture would divide by its size; at
  // size zero it must stay in the centre.
  RectTransform::Of(pic)->sizeDelta = {0, 0};
  tool->ScrollEvent(1, {1000, 600});
  auto pivot = RectTransform::Of(pic)->pivot;
  EXPECT_EQ(pivot.x, 0.5f);
  EXPECT_EQ(pivot.y, 0.5f);
}

// The first argument is already a vertex index, not a character index. Three characters take 3 x 6
// = 18 vertices, and the end index is inclusive: 12 + 18 - 1 = 29.
TEST_F(WidgetsTest, LineCoversSixVerticesACharacter) {
  Line line(12, 3);
  EXPECT_EQ(line.StartVertexIndex(), 12);
  EXPECT_EQ(line.EndVertexIndex(), 29);
  EXPECT_EQ(line.VertexCount(), 18);
}

// A text that fits stays at 0. A longer one steps once inside SetText and then once a frame: at a
// width of 300 it starts from 100 and is seen at 98, then 96.
TEST_F(WidgetsTest, MarqueeMovesTwoUnitsAStepAndReEntersFromTheRight) {
  auto* canvas = MakeCanvas("Canvas");
  auto* box = MakeRect(canvas, "Box", {}, {100, 30});
  auto* text = MakeRect(box, "Text", {}, {100, 30})->AddComponent<engine::ui::Text>();
  text->wrap = false;
  auto* marquee = box->AddComponent<SlideLeftText>();
  Frames(1);
  marquee->SetText("ok");
  Frames(3);
  EXPECT_EQ(RectTransform::Of(text->gameObject())->anchoredPosition().x, 0);
  marquee->SetText("a name much longer than the box");
  float w = marquee->childWidth;
  ASSERT_GT(w, 100);
  float start = (w - 100) * 0.5f;  // left edge at the box's left edge, first step taken at once
  EXPECT_FLOAT_EQ(RectTransform::Of(text->gameObject())->anchoredPosition().x, start - 2);
  Frames(1);
  EXPECT_FLOAT_EQ(RectTransform::Of(text->gameObject())->anchoredPosition().x, start - 4);
  bool reentered = false;
  // Each normal step lowers x, so the one frame in which x grows is the re-entry. The limit of
  // 2000 frames ends the test if it does not come.
  for (int i = 0; i < 2000 && !reentered; ++i) {
    float before = RectTransform::Of(text->gameObject())->anchoredPosition().x;
    Frames(1);
    reentered = RectTransform::Of(text->gameObject())->anchoredPosition().x > before;
  }
  EXPECT_TRUE(reentered);
  // The text is put back at x = w and takes its step in the same frame: a width of 300 gives 298.
  EXPECT_FLOAT_EQ(RectTransform::Of(text->gameObject())->anchoredPosition().x, w - 2);
}

}  // namespace
}  // namespace quorin
