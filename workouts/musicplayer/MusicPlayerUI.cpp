/*
 * Builds the player panel and its song rows, and drives playback through the voice service.
 * Buttons, row messages and the once-a-second end check all set the current index first and then
 * go through PlayMusic, which resumes or starts a file depending on musicPlayerState. Rows and
 * panel talk only over the message hub: a row publishes its index, and the panel answers with the
 * new current index, by which the rows colour themselves. The folder, volume and agreement live in
 * the key-value store, and the file list is rebuilt from the stored folder.
 */
#include "workouts/musicplayer/MusicPlayerUI.h"

#include <algorithm>
#include <filesystem>

#include "engine/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/text/Texts.h"
#include "engine/ui/RectTransform.h"
#include "foundation/InfoConfirmAlert.h"
#include "foundation/InfoShowAlert.h"
#include "foundation/UtilText.h"
#include "shell/GameController.h"
#include "shell/I18N.h"
#include "services/voice/VoiceManager.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;

// The local handle ends with this call, so the returned component relies on the parent keeping the
// new object.
template <typename T>
T* Child(engine::GameObject* parent, const char* name) {
  auto go = engine::GameObject::Create(name, parent);
  go->AddComponent<engine::ui::RectTransform>();
  return go->AddComponent<T>();
}

VoiceManager* Voice() { return VoiceManager::instance; }

}  // namespace

// --- rows ----------------------------------------------------------------------------------

MusicPlayerItem* MusicPlayerItem::Create(engine::GameObject* parent, MessageHub* hub) {
  auto go = engine::GameObject::Create("MusicPlayerItem", parent);
  go->AddComponent<engine::ui::RectTransform>();
  auto* row = go->AddComponent<MusicPlayerItem>();
  row->hub_ = hub;
  row->NoText = Child<engine::ui::Text>(go.get(), "NoText");
  row->songName = Child<engine::ui::Text>(go.get(), "songName");
  row->playButton = Child<engine::ui::Button>(go.get(), "playButton");
  row->playImage = row->playButton->gameObject()->AddComponent<engine::ui::Image>();
  // A click only publishes the row's index; the row lights up when the panel's ChangeMusicSuccMsg
  // comes back. Without a hub the click does nothing.
  row->playButton->onClick.AddListener([row] {
    if (!row->hub_) return;
    SetMusicMsg m;
    m.sender = row;
    m.index = row->musicIndex;
    row->hub_->Publish(m);
  });
  if (hub)
    row->token = hub->Subscribe<ChangeMusicSuccMsg>([row](const ChangeMusicSuccMsg& m) {
      // Each row hears the message, so the row that was lit turns itself off: with index 1, row 1
      // lights up and rows 0 and 2 go back to normal.
      row->SetPlayState(m.index == row->musicIndex);
    });
  return row;
}

void MusicPlayerItem::SetData(int no, const std::string& name) {
  musicIndex = no;
  // Indexes count from 0 but the label counts from 1, so file 0 shows "1".
  NoText->SetText(std::to_string(no + 1));
  songName->SetText(Util::GetLimitNumString(songName, name, titleTextLength));
}

void MusicPlayerItem::SetPlayState(bool isPlaying) {
  for (engine::ui::Text* t : {NoText, songName}) {
    t->color = isPlaying ? textPlayColor : textNormalColor;
    t->fontStyle = isPlaying ? engine::ui::FontStyle::Bold : engine::ui::FontStyle::Normal;
  }
  playImage->color = isPlaying ? playPlayColor : playNormalColor;
}

void MusicPlayerItem::OnDestroy() {
  // The subscribed lambda holds a raw pointer to this row, so it must be gone from the hub before
  // the row is.
  if (hub_) hub_->Unsubscribe(token);
}

// --- panel ---------------------------------------------------------------------------------

MusicPlayerUI* MusicPlayerUI::Create(engine::GameObject* parent, MessageHub* hub) {
  auto go = engine::GameObject::Create("MusicPlayerUI", parent);
  go->AddComponent<engine::ui::RectTransform>();
  // Inactive before the component is added, so that OnEnable, which uses the child widgets, first
  // runs when the finished panel is shown.
  go->SetActive(false);
  auto* ui = go->AddComponent<MusicPlayerUI>();
  ui->hub_ = hub;
  ui->titleText = Child<engine::ui::Text>(go.get(), "titleText");
  ui->progressSlider = Child<engine::ui::Slider>(go.get(), "progressSlider");
  ui->musicPlayerScrollRect = Child<engine::ui::ScrollRect>(go.get(), "musicPlayerScrollRect");
  auto content = engine::GameObject::Create("Content", ui->musicPlayerScrollRect->gameObject());
  content->AddComponent<engine::ui::RectTransform>();
  ui->musicPlayerItemParent = content.get();
  ui->preMusicBtn = Child<engine::ui::Button>(go.get(), "preMusicBtn");
  ui->playMusicBtn = Child<engine::ui::Button>(go.get(), "playMusicBtn");
  ui->nextMusicBtn = Child<engine::ui::Button>(go.get(), "nextMusicBtn");
  ui->pauseMusicBtn = Child<engine::ui::Button>(go.get(), "pauseMusicBtn");
  ui->smallVolumeBtn = Child<engine::ui::Button>(go.get(), "smallVolumeBtn");
  ui->bigVolumeBtn = Child<engine::ui::Button>(go.get(), "bigVolumeBtn");
  ui->volumeSlider = Child<engine::ui::Slider>(go.get(), "volumeSlider");
  ui->setMusicPathBtn = Child<engine::ui::Button>(go.get(), "setMusicPathBtn");
  ui->musicPathText = Child<engine::ui::Text>(go.get(), "musicPathText");
  ui->protocolToggle = Child<engine::ui::Toggle>(go.get(), "protocolToggle");
  ui->protocolBtn = Child<engine::ui::Button>(go.get(), "protocolBtn");
  return ui;
}

void MusicPlayerUI::OnEnable() {
  // Later showings keep the list, the index and the playback. Running the rest again would add
  // each listener twice, and one click on next would then skip two files.
  if (shownOnce_) return;
  shownOnce_ = true;
  auto& store = engine::KeyValueStore::Get();
  musicPathText->SetText(Util::GetLimitNumString(musicPathText, store.GetString("musicPlayerPath", ""), musicPathTextLength));
  // The stored values go in without notification and before the listeners are attached, so loading
  // them neither writes them back nor runs the agreement handlers.
  volumeSlider->SetValueWithoutNotify(store.GetFloat("musicPlayerVolume", 0.5f));
  agreeMusicProtocol = store.GetInt("agreeMusicProtocol", 0) == 1;
  protocolToggle->SetIsOnWithoutNotify(agreeMusicProtocol);
  musicPlayerState = MusicPlayerState::Stop;
  ShowPlaying(false);
  GetMusicFiles();
  UpdateUI();
  preMusicBtn->onClick.AddListener([this] { PreMusic(); });
  playMusicBtn->onClick.AddListener([this] { PlayMusic(); });
  nextMusicBtn->onClick.AddListener([this] { NextMusic(); });
  pauseMusicBtn->onClick.AddListener([this] { PauseMusic(); });
  smallVolumeBtn->onClick.AddListener([this] { TurnDownVolume(); });
  bigVolumeBtn->onClick.AddListener([this] { TurnUpVolume(); });
  volumeSlider->onValueChanged.AddListener([this](float v) { UpdateVolume(v); });
  setMusicPathBtn->onClick.AddListener([this] { OnSetMusicPath(); });
  protocolBtn->onClick.AddListener([this] { ShowProtocol(); });
  protocolToggle->onValueChanged.AddListener([this](bool on) { on ? OnAgreeProtocol() : OnDisagreeProtocol(); });
  if (hub_)
    setMusicToken = hub_->Subscribe<SetMusicMsg>([this](const SetMusicMsg& m) {
      // A row's choice starts its file from the beginning.
      if (musicPlayerState == MusicPlayerState::Pause) musicPlayerState = MusicPlayerState::Stop;
      CurMusicIndex(m.index);
      PlayMusic();
    });
}

// The index is not range-checked here; GetMusicName and PlayMusic do that. Scroll position 1 is
// the top of the list: with 4 files, index 1 gives 1 - 1/4 = 0.75.
void MusicPlayerUI::CurMusicIndex(int index) {
  curMusicIndex_ = index;
  if (hub_) {
    ChangeMusicSuccMsg m;
    m.sender = this;
    m.index = index;
    hub_->Publish(m);
  }
  // An empty list stays at the top (there is nothing to divide by).
  const float pos = musicFiles.empty() ? 1.0f : 1.0f - static_cast<float>(index) / static_cast<float>(musicFiles.size());
  musicPlayerScrollRect->SetVerticalNormalizedPosition(pos);
}

std::string MusicPlayerUI::GetMusicName(int index) const {
  if (index < 0 || index >= static_cast<int>(musicFiles.size())) return "";
  const std::string file = fs::path(musicFiles[static_cast<size_t>(index)]).filename().string();
  // Cuts at the first dot, so "track.01.ogg" becomes "track". A name without a dot is kept whole,
  // as find then returns npos.
  return file.substr(0, file.find('.'));
}

void MusicPlayerUI::GetMusicFiles() {
  if (musicPlayerState != MusicPlayerState::Stop) StopMusic();
  musicFiles.clear();
  const std::string path = engine::KeyValueStore::Get().GetString("musicPlayerPath", "");
  std::error_code ec;
  // With no usable folder the list stays empty, and the steps after this chain still run to reset
  // the index, title, buttons and rows.
  if (path.empty()) {
    engine::Log::Info("音乐路径为空");
  } else if (!fs::is_directory(path, ec)) {
    engine::Log::Info("音乐路径不存在");
  } else {
    for (const auto& e : fs::directory_iterator(path, ec)) {
      const std::string p = e.path().string();
      // The size check keeps size() - 4 from wrapping around on short paths. The comparison is
      // case-sensitive, so "b.OGG" is left out. Files are listed in the order the directory
      // iterator yields them, which the standard leaves unspecified.
      if (e.is_regular_file(ec) && p.size() >= 4 && p.compare(p.size() - 4, 4, ".ogg") == 0) musicFiles.push_back(p);
    }
  }
  // The index is reset first because both UpdateUI and InitPlayList read it.
  CurMusicIndex(0);
  UpdateUI();
  InitPlayList();
}

void MusicPlayerUI::InitPlayList() {
  for (MusicPlayerItem* row : rows_) engine::GameObject::Destroy(row->gameObject());
  rows_.clear();
  for (size_t i = 0; i < musicFiles.size(); ++i) {
    auto* row = MusicPlayerItem::Create(musicPlayerItemParent, hub_);
    row->SetData(static_cast<int>(i), GetMusicName(static_cast<int>(i)));
    // New rows have not heard any earlier index message, so their highlight is set directly.
    row->SetPlayState(static_cast<int>(i) == curMusicIndex_);
    rows_.push_back(row);
  }
}

// The title tells a folder that was never chosen from one without playable files; the controls
// depend only on whether the list has entries.
void MusicPlayerUI::UpdateUI() {
  const bool none = engine::KeyValueStore::Get().GetString("musicPlayerPath", "").empty();
  if (none)
    titleText->SetText(Tr("未选择音乐"));
  else if (musicFiles.empty())
    titleText->SetText(Tr("无内容"));
  else
    titleText->SetText(Util::GetLimitNumString(titleText, GetMusicName(curMusicIndex_), titleTextLength));
  const bool any = !musicFiles.empty();
  for (engine::ui::Selectable* s : std::initializer_list<engine::ui::Selectable*>{
           preMusicBtn, playMusicBtn, nextMusicBtn, pauseMusicBtn, smallVolumeBtn, bigVolumeBtn, volumeSlider, progressSlider})
    s->SetInteractable(any);
}

void MusicPlayerUI::ShowPlaying(bool playing) {
  pauseMusicBtn->gameObject()->SetActive(playing);
  playMusicBtn->gameObject()->SetActive(!playing);
}

void MusicPlayerUI::PlayMusic() {
  // Refuses a call that arrives while another is still under way. Both ways out of the loop below
  // clear the flag again; a new exit must do so too, or each later call would only show the alert.
  if (handlePlayMusic) {
    if (auto* gc = GameController::manager; gc && gc->infoShowAlert) gc->infoShowAlert->Show(Tr("请稍后再试..."), 3, "", {}, 70);
    return;
  }
  handlePlayMusic = true;
  // Each failed pass removes one file, so the loop ends at the latest when the list is empty.
  for (;;) {
    if (musicFiles.empty() || curMusicIndex_ < 0 || curMusicIndex_ >= static_cast<int>(musicFiles.size())) {
      UpdateUI();
      handlePlayMusic = false;
      return;
    }
    // Ends the previous end check, so that two of them do not both move the list on.
    checkMusicPlayFinishCoroutine.Stop();
    VoiceManager* voice = Voice();
    const bool ok = voice && (musicPlayerState == MusicPlayerState::Pause
                                  ? voice->ResumeMusic()
                                  : voice->PlayMusic(musicFiles[static_cast<size_t>(curMusicIndex_)]));
    if (ok) break;
    engine::Log::Warning("音乐播放失败");
    musicFiles.erase(musicFiles.begin() + curMusicIndex_);
    // After the erase the same index names the following file. If the last of 3 files fails, index
    // 2 is no longer below the new size 2 and wraps to 0.
    if (curMusicIndex_ >= static_cast<int>(musicFiles.size())) curMusicIndex_ = 0;
    // Makes the next pass start the new file instead of trying to resume.
    musicPlayerState = MusicPlayerState::Stop;
    InitPlayList();
    if (!musicFiles.empty()) CurMusicIndex(curMusicIndex_);
  }
  engine::Log::Info("音乐播放成功");
  // Voice() was checked as part of ok, so it is not null here.
  Voice()->SetMusicVolume(volumeSlider->value());
  // Must be set before the coroutine starts, as CheckMusicPlayFinish runs only while the state is
  // Play.
  musicPlayerState = MusicPlayerState::Play;
  titleText->SetText(Util::GetLimitNumString(titleText, GetMusicName(curMusicIndex_), titleTextLength));
  ShowPlaying(true);
  checkMusicPlayFinishCoroutine = StartCoroutine(CheckMusicPlayFinish());
  handlePlayMusic = false;
}

engine::Task<void> MusicPlayerUI::CheckMusicPlayFinish() {
  while (musicPlayerState == MusicPlayerState::Play) {
    co_await engine::WaitSeconds(1);
    // The state may have changed during the wait; a paused track must not be taken for a finished
    // one.
    if (musicPlayerState != MusicPlayerState::Play) break;
    VoiceManager* voice = Voice();
    if (!voice || !voice->IsMusicPlaying()) {
      engine::Log::Info("播放下一首");
      // NextMusic goes through PlayMusic, which starts a fresh check for the new track, so this
      // one returns. With a single file the index wraps to 0 and the same file plays again.
      NextMusic();
      co_return;
    }
    // While the rider drags the bar, playback progress must not pull it back.
    if (!isDrag) progressSlider->SetValueWithoutNotify(voice->GetMusicProgress());
  }
}

void MusicPlayerUI::PauseMusic() {
  VoiceManager* voice = Voice();
  // State and buttons change only once the service confirms, so a failed pause leaves both as they
  // were.
  if (!voice || !voice->PauseMusic()) {
    engine::Log::Warning("音乐暂停失败");
    return;
  }
  ShowPlaying(false);
  musicPlayerState = MusicPlayerState::Pause;
}

void MusicPlayerUI::StopMusic() {
  VoiceManager* voice = Voice();
  if (!voice || !voice->StopMusic()) {
    engine::Log::Warning("音乐停止失败");
    return;
  }
  ShowPlaying(false);
  musicPlayerState = MusicPlayerState::Stop;
}

void MusicPlayerUI::PreMusic() {
  if (musicFiles.empty()) return;
  // Left at Pause, PlayMusic would resume the old track instead of starting the newly selected
  // one.
  if (musicPlayerState == MusicPlayerState::Pause) musicPlayerState = MusicPlayerState::Stop;
  const int n = static_cast<int>(musicFiles.size());
  // Wraps at the front: with 2 files, going back from index 0 gives 1.
  CurMusicIndex(curMusicIndex_ - 1 < 0 ? n - 1 : curMusicIndex_ - 1);
  PlayMusic();
}

void MusicPlayerUI::NextMusic() {
  if (musicFiles.empty()) return;
  if (musicPlayerState == MusicPlayerState::Pause) musicPlayerState = MusicPlayerState::Stop;
  const int n = static_cast<int>(musicFiles.size());
  CurMusicIndex(curMusicIndex_ + 1 >= n ? 0 : curMusicIndex_ + 1);
  PlayMusic();
}

void MusicPlayerUI::AdjustVolume(float delta) {
  // SetValue, unlike SetValueWithoutNotify, fires onValueChanged, and that runs UpdateVolume to
  // store and apply the level. From 0.95 a step up gives 1.05, which is clamped to 1.
  volumeSlider->SetValue(std::clamp(volumeSlider->value() + delta, MinVolume, MaxVolume));
}
void MusicPlayerUI::TurnUpVolume() { AdjustVolume(VolumeStep); }
void MusicPlayerUI::TurnDownVolume() { AdjustVolume(-VolumeStep); }

void MusicPlayerUI::UpdateVolume(float value) {
  engine::KeyValueStore::Get().SetFloat("musicPlayerVolume", value);
  if (VoiceManager* voice = Voice()) voice->SetMusicVolume(value);
}

void MusicPlayerUI::OnProgressDragStart() { isDrag = true; }
void MusicPlayerUI::OnProgressDragEnd() {
  isDrag = false;
  if (VoiceManager* voice = Voice()) voice->SetMusicProgress(progressSlider->value());
}
void MusicPlayerUI::OnProgressClick() {
  // During a drag the seek is left to OnProgressDragEnd.
  if (isDrag) return;
  if (VoiceManager* voice = Voice()) voice->SetMusicProgress(progressSlider->value());
}

void MusicPlayerUI::ShowProtocol() {
  auto* gc = GameController::manager;
  if (!gc || !gc->infoConfirmAlert) return;
  gc->infoConfirmAlert->ShowWithText(Tr("使用承诺"), Tr("Music Player Use Commitment"), [this] { OnAgreeProtocol(); },
                                     [this] { OnDisagreeProtocol(); }, Tr("同意"), Tr("不同意"), ConfirmAlertType::Double, 20,
                                     250, engine::ui::TextAnchor::MiddleCenter, false, true);
}

void MusicPlayerUI::OnAgreeProtocol() {
  agreeMusicProtocol = true;
  engine::KeyValueStore::Get().SetInt("agreeMusicProtocol", 1);
  // The dialog calls this handler as well, so the toggle is brought in line here; without
  // notification, because its listener would call the handler again.
  protocolToggle->SetIsOnWithoutNotify(true);
  UpdateUI();
}

void MusicPlayerUI::OnDisagreeProtocol() {
  agreeMusicProtocol = false;
  auto& store = engine::KeyValueStore::Get();
  store.SetInt("agreeMusicProtocol", 0);
  protocolToggle->SetIsOnWithoutNotify(false);
  // The stored path is emptied before UpdateUI, which reads it to choose the title.
  store.SetString("musicPlayerPath", "");
  musicPathText->SetText("");
  musicFiles.clear();
  InitPlayList();
  PauseMusic();
  UpdateUI();
}

engine::Task<void> MusicPlayerUI::WaitForAgreement() {
  // Either the dialog or the toggle can end the wait, since both handlers set this flag.
  co_await engine::WaitUntil([this] { return agreeMusicProtocol; });
  SetMusicPath();
}

void MusicPlayerUI::OnSetMusicPath() {
  if (agreeMusicProtocol) {
    SetMusicPath();
    return;
  }
  ShowProtocol();
  StartCoroutine(WaitForAgreement());
}

void MusicPlayerUI::SetMusicPath() {
  if (!pickFile) {
    engine::Log::Info("FileBrowser Operation cancelled");
    return;
  }
  // The picker may answer after the player is destroyed, so the callback checks this handle before
  // it touches any member.
  auto alive = gameObject()->Handle();
  pickFile([this, alive](const std::string& picked) {
    if (alive.expired()) return;
    if (picked.empty()) {
      engine::Log::Info("FileBrowser Operation cancelled");
      return;
    }
    std::error_code ec;
    // A picked file stands for its folder: "songs/a.ogg" stores "songs". Anything that is not a
    // regular file is stored as it is.
    std::string folder = fs::is_regular_file(picked, ec) ? fs::path(picked).parent_path().string() : picked;
    engine::KeyValueStore::Get().SetString("musicPlayerPath", folder);
    musicPathText->SetText(Util::GetLimitNumString(musicPathText, folder, musicPathTextLength));
    // Reads the folder back from the store, so it has to come after SetString.
    GetMusicFiles();
  });
}

void MusicPlayerUI::OnDestroy() {
  // Playback runs in the voice service, not in this component, so it is ended here explicitly,
  // whether playing or paused.
  if (musicPlayerState != MusicPlayerState::Stop) StopMusic();
  if (hub_) hub_->Unsubscribe(setMusicToken);
}

}  // namespace quorin
