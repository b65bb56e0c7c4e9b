// The working evaluation: the submit test, answer keys and positions, the reasons of a chosen
// answer, the submit body's order and the escaping of record keys.
#include <gtest/gtest.h>

#include "social/EvaluationManager.h"
#include "social/EvaluationUI.h"

namespace quorin {
namespace {

// Builds a five-star row in which `chosen` is a zero-based position, so Stars(3) marks "star4".
// With -1 no n matches and the row stays unanswered. tickReason ticks the reason of the chosen
// star alone.
Dimension Stars(int chosen, bool tickReason = false) {
  Dimension d;
  d.type = 1;
  for (int n = 1; n <= 5; ++n) {
    EvaluationEntity e;
    e.key = "star" + std::to_string(n);
    e.selected = n - 1 == chosen ? 1 : 0;
    // The reason id is 10 + n, so "star2" offers 12; different ids let a test tell whose reasons
    // were taken.
    e.comments = {{10 + n, "Too hard", tickReason && n - 1 == chosen ? 1 : 0}};
    d.evaluations.push_back(e);
  }
  return d;
}

// "good" offers no reasons and "bad" offers one that is not ticked, so Satisfied(1) is a low
// answer with nothing said.
Dimension Satisfied(int chosen) {
  Dimension d;
  d.type = 2;
  d.evaluations = {{"good", "Yes", {}, chosen == 0}, {"bad", "No", {{5, "Slow", 0}}, chosen == 1}};
  return d;
}

// Expected states: 0 lets the submit through, 1 marks a row without an answer, 2 a low answer with
// neither a remark nor a ticked reason. Blanks and tabs do not count as a remark.
TEST(EvaluationCheckTest, LowAnswersNeedARemarkOrATickedReason) {
  struct Case {
    const char* what;
    std::vector<Dimension> dims;
    std::string remark;
    int state;
  } cases[] = {
      {"no dimensions", {}, "", 0},
      {"a dimension without answer", {Stars(3), Stars(-1)}, "", 1},
      {"four stars", {Stars(3)}, "", 0},
      {"two stars, nothing said", {Stars(1)}, "", 2},
      {"one star, only spaces", {Stars(0)}, "  \t", 2},
      {"one star with a remark", {Stars(0)}, "rain", 0},
      {"one star with a ticked reason", {Stars(0, true)}, "", 0},
      {"unsatisfied without reason", {Satisfied(1)}, "", 2},
      {"satisfied", {Satisfied(0)}, "", 0},
      {"the first failing row decides", {Stars(1), Stars(-1)}, "", 2},
  };
  for (const auto& c : cases) {
    // A fresh manager for each case keeps answers and reasons from leaking into the next one.
    EvaluationManager em;
    em.dimensions = c.dims;
    EXPECT_EQ(em.CheckSubmitState(c.remark), c.state) << c.what;
  }
}

TEST(EvaluationKeysTest, KeysAndChosenPositions) {
  EXPECT_EQ(EvaluationKey(1, 0), "star1");
  EXPECT_EQ(EvaluationKey(2, 0), "good");
  EXPECT_EQ(EvaluationKey(2, 1), "bad");
  EXPECT_EQ(EvaluationKey(3, 2), "load3");
  EXPECT_EQ(EvaluationKey(4, 0), "");
  EXPECT_EQ(EvaluationChosenPos(Stars(3), 5), 3);
  EXPECT_EQ(EvaluationChosenPos(Stars(4), 3), 2);  // clamped to the stars shown
  EXPECT_EQ(EvaluationChosenPos(Stars(-1), 5), -1);
  EXPECT_EQ(EvaluationChosenPos(Satisfied(1), 2), 1);
  EXPECT_FLOAT_EQ(ChipWidth("Too hard"), 16 * 8 + 12);
  // Two characters that take six bytes in UTF-8: the width has to count characters, giving 44, not
  // bytes.
  EXPECT_FLOAT_EQ(ChipWidth("太难"), 16 * 2 + 12);
}

TEST(EvaluationManagerTest, ChoosingAnAnswerClearsTicksAndTakesItsReasons) {
  EvaluationManager em;
  em.dimensions = {Stars(0, true)};
  // Row 0, answer position 1, which is "star2"; its reason has id 12.
  em.UpdateCommentDic(0, 1);
  ASSERT_EQ(em.commentDic.count(0), 1u);
  EXPECT_EQ(em.commentDic[0][0].cid, 12);
  EXPECT_EQ(em.dimensions[0].evaluations[0].comments[0].selected, 0);  // the earlier tick is gone
  // The choice moves from "star1" to "star2" by hand, so that the tick on reason 12 lands on the
  // chosen answer.
  em.dimensions[0].evaluations[0].selected = 0;
  em.dimensions[0].evaluations[1].selected = 1;
  em.SetCommentSelected(0, 12, 1);
  EXPECT_EQ(em.dimensions[0].evaluations[1].comments[0].selected, 1);  // sent with the pattern
  EXPECT_EQ(em.commentDic[0][0].selected, 1);
  // A value other than 1, so that the reset in ClearData shows.
  em.from = 3;
  em.ClearData();
  EXPECT_EQ(em.from, 1);
  EXPECT_TRUE(em.commentDic.empty());
}

TEST(EvaluationManagerTest, TheSubmitBodyKeepsItsFieldOrderAndKeysAreEscaped) {
  EvaluationManager em;
  em.key = "k1";
  em.ecid = 77;
  em.dimensions = {Satisfied(0)};
  const std::string body = em.SubmitBody("nice");
  // rfind with position 0 yields 0 only when the body starts with this text, so whatever follows
  // the first evaluation is not compared.
  EXPECT_EQ(body.rfind(R"({"key":"k1","type":0,"ecid":77,"cid":0,"pid":0,"from":1,"st":"","remark":"nice","dimensions":[{"dimension":"","type":2,"question":"","evaluations":[{"key":"good","name":"Yes","comments":[],"selected":1})", 0), 0u)
      << body;
  // Space, "&", "=" and "/" are escaped while dots stay, so the key remains one part of the
  // address.
  EXPECT_EQ(EscapeUriPart("rec 1&type=9/../x"), "rec%201%26type%3D9%2F..%2Fx");
  EXPECT_EQ(EscapeUriPart("2024-abc_1.fit"), "2024-abc_1.fit");
}

// A missing member and a null one both read as empty, and a null document gives no rows.
TEST(EvaluationManagerTest, DimensionsReadWithDefaultsForMissingMembers) {
  auto dims = DimensionsFromJson(nlohmann::json::parse(R"([{"type":1,"evaluations":[{"key":"star1"}]},{"question":"Q","evaluations":null}])"));
  ASSERT_EQ(dims.size(), 2u);
  EXPECT_EQ(dims[0].evaluations[0].key, "star1");
  EXPECT_TRUE(dims[0].evaluations[0].comments.empty());
  EXPECT_EQ(dims[1].question, "Q");
  EXPECT_TRUE(dims[1].evaluations.empty());
  EXPECT_TRUE(DimensionsFromJson(nlohmann::json()).empty());
}

}  // namespace
}  // namespace quorin
