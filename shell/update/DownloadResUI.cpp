/*
 * Builds the login page's download panel and switches it between the size hint, the package
 * download and the asset download by showing and hiding its children. The hint and the package
 * label occupy the same spot, so SetApkDownloadingStatus hides the one as it shows the other.
 * Create must run first, since the other methods use the widgets it stores without checking them.
 */
#include "shell/update/DownloadResUI.h"

#include <cstdio>

#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/DialogKit.h"

namespace quorin {
namespace {
// Rounds to one decimal; text beyond 47 characters is cut, not written past the buffer.
std::string OneDecimal(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}
}  // namespace

DownloadResUI* DownloadResUI::Create(engine::GameObject* parent) {
  auto* panel = DialogKit::MakeRect(parent, "DownloadResUI", {0, -300}, {800, 120});
  auto* ui = panel->AddComponent<DownloadResUI>();
  ui->showText = DialogKit::MakeText(panel, "showText", {0, 30}, {780, 30}, "", 18);
  auto* bar = DialogKit::MakeRect(panel, "progressSlider", {0, 0}, {760, 16});
  ui->progressSlider = bar->AddComponent<engine::ui::Slider>();
  ui->wifiPromptText = DialogKit::MakeText(panel, "wifiPromptText", {0, -30}, {780, 30}, "", 16);
  ui->wifiPromptText->gameObject()->SetActive(false);
  // These words are looked up once, at creation, while the hint's are looked up in each SetApkSize
  // call because they contain the size.
  ui->apkDownloadingText = DialogKit::MakeText(panel, "apkDownloadingText", {0, -30}, {780, 30},
                                               Tr("正在下载新版本，请勿退出"), 16);
  ui->apkDownloadingText->gameObject()->SetActive(false);
  return ui;
}

void DownloadResUI::UpdateProgress(float value, float totalBytes, bool isDownloading) {
  // This stands before the choice below, so a small value does not clear the text either.
  if (value < 0.01f) return;
  if (isDownloading) {
    progressSlider->SetValue(value);
    double total = static_cast<double>(totalBytes) / 1048576.0;
    showText->SetText(OneDecimal(static_cast<double>(value) * total) + "mb / " + OneDecimal(total) + "mb");
  } else {
    showText->SetText("");
  }
}

void DownloadResUI::SetApkSize(int megaByte) {
  progressSlider->gameObject()->SetActive(false);
  // The division is in floating point: 1023 stays "1023M" and 1024 becomes "1.0G".
  float g = static_cast<float>(megaByte) / 1024.0f;
  const std::string size = g < 1 ? std::to_string(megaByte) + "M" : OneDecimal(g) + "G";
  wifiPromptText->SetText(Tr("建议WIFI环境更新，此次更新大小约为{0}", size));
  wifiPromptText->gameObject()->SetActive(true);
}

void DownloadResUI::SetApkDownloadingStatus() {
  apkDownloadingText->gameObject()->SetActive(true);
  wifiPromptText->gameObject()->SetActive(false);
  progressSlider->gameObject()->SetActive(true);
}

void DownloadResUI::SetResourceStartDownload() {
  // The package label is left as it is; Create starts it hidden.
  wifiPromptText->gameObject()->SetActive(false);
  progressSlider->gameObject()->SetActive(true);
}

void DownloadResUI::SetText(const std::string& text) { showText->SetText(text); }
void DownloadResUI::SetProgress(float value) { progressSlider->SetValue(value); }
bool DownloadResUI::ProgressVisible() const { return progressSlider->gameObject()->activeSelf(); }

}  // namespace quorin
