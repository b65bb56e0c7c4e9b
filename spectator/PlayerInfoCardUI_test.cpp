// The rider card: rows by the rider's public keys, the sex texts, the half-step ability bars,
// and nothing private kept by the card.
#include <gtest/gtest.h>

#include "spectator/PlayerInfoCardUI.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

// Each test starts with a fresh parent object and a card built under it. The fixture owns the
// parent through a `shared_ptr`, while `card` is a plain pointer into that tree, so it may be used
// just as long as `parent` is held.
class PlayerCardTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    parent = engine::GameObject::Create("Display");
    card = PlayerInfoCardUI::Build(parent.get());
  }
  // Fills the private details as well as the harmless ones and leaves the choice to `publicKeys`.
  // A blank row in a test therefore comes from a missing key and not from missing data.
  PlayerCardInfo Rider(std::vector<std::string> publicKeys) {
    PlayerCardInfo p = PlayerCardInfo::FromJson({{"team_name", "Team A"},
                                                 {"card", "102"},
                                                 {"name", "Ann"},
                                                 {"email", "ann@example.test"},
                                                 {"phone", "555-0100"},
                                                 {"birth", "1990-01-01"},
                                                 {"address", "1 Road"},
                                                 {"wxno", "ann90"},
                                                 {"sex", 1},
                                                 {"weight", 61.5},
                                                 {"ftp", 240},
                                                 {"position", "climber"},
                                                 {"honor", "champion"},
                                                 {"gradeability", 2.5},
                                                 {"sprintability", 5}});
    p.publicKeys = std::move(publicKeys);
    return p;
  }
  std::shared_ptr<engine::GameObject> parent;
  PlayerInfoCardUI* card = nullptr;
};

TEST_F(PlayerCardTest, OnlyPublicDetailsAreShownAndKept) {
  // With no public key the personal rows fall back to their placeholder texts, yet team and bike
  // number still appear: those two do not depend on the keys.
  card->ShowInfo(Rider({}));
  EXPECT_TRUE(card->gameObject()->activeSelf());
  EXPECT_EQ(card->nameTxt->text, "未知");
  EXPECT_EQ(card->sexTxt->text, "未知");
  EXPECT_EQ(card->weightTxt->text, "未知");
  EXPECT_EQ(card->descTxt->text, "无");
  EXPECT_EQ(card->teamTxt->text, "Team A");
  EXPECT_EQ(card->bikeNoTxt->text, "102");
  EXPECT_FALSE(card->emailParentObj->activeSelf());
  // FTP and position share one parent row, which must collapse as a whole when neither of them is
  // public.
  EXPECT_FALSE(card->ftpParentObj->parent()->activeSelf());
  EXPECT_EQ(card->avatarImg->sprite, card->defaultAvatar);
  // An ASSERT and not an EXPECT, because the lines below dereference `player` and must not run
  // without it.
  ASSERT_TRUE(card->player);
  // The record passed in did carry these values, so empty texts here prove that the card blanks
  // its own copy and does not merely hide the labels.
  EXPECT_EQ(card->player->email, "");
  EXPECT_EQ(card->player->phone, "");
  EXPECT_EQ(card->player->name, "");

  // The same card is filled again, which also checks that rows hidden by the previous call come
  // back.
  card->ShowInfo(Rider({"name", "email", "sex", "weight", "ftp", "gradeability", "sprintability"}));
  EXPECT_EQ(card->nameTxt->text, "Ann");
  EXPECT_EQ(card->emailTxt->text, "ann@example.test");
  EXPECT_TRUE(card->emailParentObj->activeSelf());
  EXPECT_EQ(card->sexTxt->text, "男");
  EXPECT_EQ(card->weightTxt->text, "61.5KG");
  EXPECT_TRUE(card->ftpParentObj->activeSelf());
  EXPECT_EQ(card->FTPTxt->text, "240W");
  EXPECT_FALSE(card->posParentObj->activeSelf());
  EXPECT_EQ(card->player->phone, "");  // still private
  // Then a rider whose only public one of the two is the position.
  card->ShowInfo(Rider({"position"}));
  EXPECT_TRUE(card->ftpParentObj->parent()->activeSelf());
  EXPECT_FALSE(card->ftpParentObj->activeSelf());
  EXPECT_TRUE(card->posParentObj->activeSelf());
  EXPECT_EQ(card->posTxt->text, "climber");
}

TEST_F(PlayerCardTest, SexTextsAndAbilityBars) {
  struct {
    int sex;
    const char* text;
  } sexes[] = {{-1, "未知"}, {0, "女"}, {1, "男"}, {2, "男"}};
  for (const auto& c : sexes) {
    PlayerCardInfo p = Rider({"sex"});
    // The value is overwritten while its key stays public, so the unknown text for -1 comes from
    // the value itself and not from privacy.
    p.sex = c.sex;
    card->ShowInfo(p);
    EXPECT_EQ(card->sexTxt->text, c.text) << c.sex;
  }
  // Each bar stands for one point of ability: 2.5 fills two bars, half of the third and none of
  // the last two.
  struct {
    float ability;
    std::array<float, 5> bars;
  } abilities[] = {{2.5f, {1, 1, 0.5f, 0, 0}}, {5, {1, 1, 1, 1, 1}}, {0.5f, {0.5f, 0, 0, 0, 0}}, {0, {0, 0, 0, 0, 0}}};
  for (const auto& c : abilities) {
    PlayerCardInfo p = Rider({"gradeability"});
    p.gradeability = c.ability;
    card->ShowInfo(p);
    for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(card->climbingImgs[static_cast<size_t>(k)]->fillAmount(), c.bars[static_cast<size_t>(k)]) << c.ability << " bar " << k;
  }
  // The sprint row hides when the sprint ability is private.
  EXPECT_FALSE(card->sprintAbilityImgs[0]->gameObject()->parent()->parent()->activeSelf());
  // More details and close.
  EXPECT_TRUE(card->showBtn->gameObject()->activeSelf());
  card->showBtn->Click();
  EXPECT_TRUE(card->moreInfoObj->activeSelf());
  // The card is read again after the click, so closing has to leave the object in place and merely
  // inactive.
  card->closeBtn->Click();
  EXPECT_FALSE(card->gameObject()->activeSelf());
}

}  // namespace
}  // namespace quorin
