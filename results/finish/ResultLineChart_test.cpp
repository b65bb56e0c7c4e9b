#include "results/finish/ResultLineChart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/PaintDigest.h"

namespace quorin {
namespace {

// Keeps the texts a drawing writes, with their boxes.
class TextRecorder : public engine::render::PaintDigest {
 public:
  void Text(const std::string& text, engine::Rect box, const engine::render::TextStyle& style) override {
    texts.push_back(text);
    boxes.push_back(box);
    PaintDigest::Text(text, box, style);
  }
  std::vector<std::string> texts;
  std::vector<engine::Rect> boxes;
};

// The chart writes its axes' values: the y axis's at its split lines in the left margin, the
// ride's time along the bottom; an axis can go without.
TEST(ResultLineChartTest, TheAxesCarryTheirValues) {
  auto go = engine::GameObject::Create("Chart");
  auto* chart = go->AddComponent<ResultLineChart>();
  chart->yAxis.max = 220;
  chart->xAxis.max = 95;
  chart->xAxis.timeLabels = true;
  chart->AddSerie()->points = {{0, 200}, {95, 200}};
  const engine::Rect box{0, 0, 760, 300};
  TextRecorder painter;
  chart->OnPaint(painter, box);
  EXPECT_EQ(painter.texts, (std::vector<std::string>{"0", "44", "88", "132", "176", "220", "0:00", "0:19", "0:38",
                                                     "0:57", "1:16", "1:35"}));
  // The y values stand in the left margin, the x values under the plot.
  for (size_t i = 0; i < 6; ++i) EXPECT_LE(painter.boxes[i].x + painter.boxes[i].width, chart->padding[0]);
  for (size_t i = 6; i < painter.boxes.size(); ++i) EXPECT_GT(painter.boxes[i].y, box.height - chart->padding[3]);
  chart->xAxis.labels = chart->yAxis.labels = false;
  TextRecorder none;
  chart->OnPaint(none, box);
  EXPECT_TRUE(none.texts.empty());
}

}  // namespace
}  // namespace quorin
