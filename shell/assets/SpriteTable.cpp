/*
 * Turns sprite names into pictures. The table gives a name its kind, symbol, colour and text;
 * Resolve looks the name up, has it drawn by Draw or loads it from the asset bundles, and keeps
 * the result so that later calls share one sprite. Draw uses pixel measures fixed by the kind, and
 * BorderOf has to agree with them for the kinds that are stretched. The kept sprites are
 * changeable state without a lock, so Resolve and Reset must not run on two threads at once.
 */
#include "shell/assets/SpriteTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/assets/Assets.h"
#include "engine/render/ArtCanvas.h"
#include "foundation/UtilColor.h"

namespace quorin {
namespace {
using K = SpriteKind;

// Colours of the app's look.
constexpr uint32_t kWhite = 0xFFFFFFFF, kLime = 0xC0FF35FF, kOrange = (Util::kAccentRgb << 8) | 0xFF, kGrey = 0x8A9099FF,
                   kDark = 0x252935FF, kBlue = 0x3A8DFFFF, kRed = 0xF0544CFF, kGold = 0xF2C230FF,
                   kSilver = 0xC9CED6FF, kBronze = 0xC98A4BFF, kGreen = 0x4CC76BFF, kTrackGrey = 0x3A3F4DFF;

// Rows are name, kind, symbol, colour and text. Colours are packed as red, green, blue and alpha
// from the high byte down, so 0x3A8DFF66 is kBlue at 40 percent opacity (0x66 / 0xFF = 102 / 255).
// An empty symbol or text means none. Draw tests this by reading the first character, so a row
// must give an empty string and never a null pointer.
const std::vector<SpriteEntry>& Table() {
  static const std::vector<SpriteEntry> table = {
      // The ride screen's button bar, top left.
      {"RidingSetting/MenuButton", K::Plate, "menu", kWhite, ""},
      {"RidingSetting/SettingButton", K::Plate, "settings", kWhite, ""},
      {"RidingSetting/CameraButton", K::Plate, "camera", kWhite, ""},
      {"RidingSetting/DeviceButton", K::Plate, "bluetooth", kWhite, ""},
      {"RidingSetting/AIRidingBtn", K::Plate, "android", kWhite, ""},
      {"RidingSetting/TurnAroundButton", K::Plate, "rotate-left", kWhite, ""},
      {"RidingSetting/HideBtn", K::Plate, "eye-off", kWhite, ""},
      {"RidingSetting/PauseBtn", K::Plate, "pause", kWhite, ""},
      {"RidingSetting/BackToSelfBtn", K::Plate, "crosshairs-gps", kWhite, ""},
      {"RidingSetting/TrainingSkipBtn", K::Plate, "skip-next", kWhite, ""},
      {"RidingSetting/ShowGoalAlertBtn", K::Plate, "flag-checkered", kWhite, ""},
      {"RidingSetting/CompetitionNameBtn", K::Plate, "account-card-details", kWhite, ""},
      {"RidingSetting/competition_name_on", K::Icon, "account-card-details", kLime, ""},
      {"RidingSetting/competition_name_off", K::Icon, "account-off", kGrey, ""},
      // Chat, bullet screen and voice in the ride.
      {"Chat/Button", K::Plate, "", kWhite, ""},
      {"icon_message_on", K::Icon, "message-text", kWhite, ""},
      {"icon_message_off", K::Icon, "message-outline", kGrey, ""},
      {"icon_danmu_on", K::Icon, "message-processing", kWhite, ""},
      {"icon_danmu_off", K::Icon, "message-text-outline", kGrey, ""},
      {"icon_voice_on", K::Icon, "microphone", kWhite, ""},
      {"icon_voice_off", K::Icon, "microphone-off", kGrey, ""},
      {"mic_on", K::Icon, "microphone", kWhite, ""},
      {"mic_off", K::Icon, "microphone-off", kGrey, ""},
      {"stop_on", K::Icon, "stop", kRed, ""},
      {"stop_off", K::Icon, "stop", kGrey, ""},
      {"BulletScreen/Send", K::Icon, "send", kLime, ""},
      // Live data, devices and signals.
      {"Ride/DeviceConnect", K::Plate, "bluetooth-connect", kWhite, ""},
      {"Icon/Power", K::Icon, "flash", kWhite, ""},
      {"Icon/PowerDual", K::Icon, "flash-auto", kWhite, ""},
      {"Icon/Heart", K::Icon, "heart-pulse", kWhite, ""},
      {"MusicRace/Single", K::Icon, "account", kLime, ""},
      // A music race's verdict over its result, the same picture in every language.
      {"img_victory", K::Badge, "trophy", kGold, ""},
      {"img_lose", K::Badge, "flag-outline", kGrey, ""},
      {"img_draw", K::Badge, "scale-balance", kBlue, ""},
      {"MusicRace/Team", K::Icon, "account-multiple", kLime, ""},
      {"Icon/Wifi", K::Icon, "wifi", kWhite, ""},
      {"Icon/MobileData", K::Icon, "signal", kWhite, ""},
      {"Icon/Offline", K::Icon, "wifi-off", kRed, ""},
      {"Icons/bike", K::Icon, "bike", kWhite, ""},
      {"icon_ble_device", K::Icon, "bluetooth", kBlue, ""},
      {"icon_net_device", K::Icon, "lan-connect", kBlue, ""},
      {"img_signal_weak", K::Icon, "signal-variant", kRed, ""},
      {"img_signal_medium", K::Icon, "signal-variant", kGold, ""},
      {"img_signal_strong", K::Icon, "signal-variant", kGreen, ""},
      {"img_ble_off", K::Icon, "bluetooth-off", kGrey, ""},
      {"img_ble_on", K::Icon, "bluetooth", kBlue, ""},
      {"ble_off", K::Icon, "bluetooth-off", kGrey, ""},
      {"ble_on", K::Icon, "bluetooth", kBlue, ""},
      // The guide's arrow at what a step points to.
      {"Guide/Arrow", K::Icon, "arrow-down-bold", kLime, ""},
      // The device page's slots: white symbols the slot tints (grey while empty).
      {"type_trainer", K::Icon, "bike", kWhite, ""},
      {"type_power", K::Icon, "flash", kWhite, ""},
      {"type_speed", K::Icon, "speedometer", kWhite, ""},
      {"type_cadence", K::Icon, "rotate-right", kWhite, ""},
      {"type_heart", K::Icon, "heart-pulse", kWhite, ""},
      {"type_spin", K::Icon, "run", kWhite, ""},
      {"type_rower", K::Icon, "rowing", kWhite, ""},
      {"type_zolo", K::Icon, "settings", kWhite, ""},
      {"img_bike", K::Icon, "bike", kWhite, ""},
      {"img_spinbike", K::Machine, "", kWhite, ""},
      {"img_rower", K::Icon, "rowing", kWhite, ""},
      {"img_sport_selected", K::Frame, "", kLime, ""},
      // The back button of every page.
      {"Common/Back", K::Icon, "arrow-left", kWhite, ""},
      {"fly_left_off", K::Icon, "chevron-left", kGrey, ""},
      {"fly_left_on", K::Icon, "chevron-left", kLime, ""},
      {"fly_right_off", K::Icon, "chevron-right", kGrey, ""},
      {"fly_right_on", K::Icon, "chevron-right", kLime, ""},
      {"limit_warning", K::Icon, "alert", kGold, ""},
      {"limit_locked", K::Icon, "lock", kRed, ""},
      {"limit_tip_warning", K::Icon, "alert-circle", kGold, ""},
      {"limit_tip_locked", K::Icon, "lock-outline", kRed, ""},
      {"limit_tip_arrow", K::Icon, "menu-down", kWhite, ""},
      // The drag, target power and gear read-out of the ride and the home page.
      {"drag_bg_home", K::Gauge, "speedometer", kBlue, ""},
      {"drag_bg_power", K::Gauge, "flash", kGold, ""},
      {"drag_bg_gear", K::Gauge, "settings", kLime, ""},
      {"drag_fill_0", K::Bar, "", kOrange, ""},
      {"drag_fill_1", K::Bar, "", kLime, ""},
      // The map panel, junction buttons and markers.
      {"GameMap/ScaleButton", K::Plate, "magnify-plus", kWhite, ""},
      {"MapPanel/Distance", K::Icon, "map-marker-radius", kWhite, ""},
      {"MapPanel/Explore", K::Icon, "compass", kWhite, ""},
      {"ChooseRoad/Left", K::Icon, "arrow-left-bold", kWhite, ""},
      {"ChooseRoad/LeftSelect", K::Icon, "arrow-left-bold", kLime, ""},
      {"ChooseRoad/Right", K::Icon, "arrow-right-bold", kWhite, ""},
      {"ChooseRoad/RightSelect", K::Icon, "arrow-right-bold", kLime, ""},
      {"ChooseRoad/Straight", K::Icon, "arrow-up-bold", kWhite, ""},
      {"ChooseRoad/StraightSelect", K::Icon, "arrow-up-bold", kLime, ""},
      {"ChooseRoad/Distance", K::Icon, "map-marker-radius", kWhite, ""},
      // The cadence hint's arrow (tinted green or red and turned by the data panels).
      {"Ride/HintArrow", K::Icon, "arrow-up-bold", kWhite, ""},
      {"Ride/HintArrowDown", K::Icon, "arrow-down-bold", kWhite, ""},
      {"ChooseRoad/DistanceSelect", K::Icon, "map-marker-radius", kLime, ""},
      {"ChooseRoad/Climb", K::Icon, "trending-up", kWhite, ""},
      {"ChooseRoad/ClimbSelect", K::Icon, "trending-up", kLime, ""},
      {"Competition/selfIcon", K::Marker, "", kOrange, ""},
      {"Competition/otherIcon", K::Marker, "", kBlue, ""},
      {"Competition/surface", K::Panel, "", 0x2529358C, ""},
      {"MiniMap/ExploreStart", K::Marker, "flag", kGreen, ""},
      {"MiniMap/OtherPlayer", K::Marker, "", kBlue, ""},
      // Nearby list and spectator panels.
      {"NearBy/HideDetail", K::Icon, "chevron-up", kWhite, ""},
      {"NearBy/Nearby", K::Icon, "account-multiple", kWhite, ""},
      {"OB/CompareBest", K::Icon, "chart-line", kLime, ""},
      {"OB/Start", K::Icon, "flag", kGreen, ""},
      {"OB/Finish", K::Icon, "flag-checkered", kWhite, ""},
      {"OB/GroupDistance", K::Icon, "map-marker-radius", kWhite, ""},
      {"OB/GroupLeadDistance", K::Icon, "arrow-expand", kWhite, ""},
      {"OB/GroupNo", K::Icon, "account-multiple", kWhite, ""},
      // A pack's number on the spectator's pack cards.
      {"OB/GroupNo1", K::Badge, "", kBlue, "1"},
      {"OB/GroupNo2", K::Badge, "", kBlue, "2"},
      {"OB/GroupNo3", K::Badge, "", kBlue, "3"},
      {"OB/GroupNo4", K::Badge, "", kBlue, "4"},
      {"OB/GroupNo5", K::Badge, "", kBlue, "5"},
      {"OB/GroupNo6", K::Badge, "", kBlue, "6"},
      {"OB/GroupNo7", K::Badge, "", kBlue, "7"},
      {"OB/GroupNo8", K::Badge, "", kBlue, "8"},
      {"OB/GroupNo9", K::Badge, "", kBlue, "9"},
      {"OB/GroupNo10", K::Badge, "", kBlue, "10"},
      {"OB/GroupNo11", K::Badge, "", kBlue, "11"},
      {"OB/GroupNo12", K::Badge, "", kBlue, "12"},
      {"OB/Rank1", K::Badge, "", kGold, "1"},
      {"OB/Rank2", K::Badge, "", kSilver, "2"},
      {"OB/Rank3", K::Badge, "", kBronze, "3"},
      {"Rank/1", K::Badge, "crown", kGold, ""},
      {"Rank/2", K::Badge, "", kSilver, "2"},
      {"Rank/3", K::Badge, "", kBronze, "3"},
      {"RankBg/1", K::Panel, "", 0xF2C23066, ""},
      {"RankBg/2", K::Panel, "", 0xC9CED666, ""},
      {"RankBg/3", K::Panel, "", 0xC98A4B66, ""},
      {"RankBgSelected/1", K::Frame, "", kGold, ""},
      {"RankBgSelected/2", K::Frame, "", kSilver, ""},
      {"RankBgSelected/3", K::Frame, "", kBronze, ""},
      {"musicmatch_row_blue", K::Panel, "", 0x3A8DFF66, ""},
      {"musicmatch_row_red", K::Panel, "", 0xF0544C66, ""},
      {"musicmatch_rank_blue", K::Badge, "", kBlue, ""},
      {"musicmatch_rank_red", K::Badge, "", kRed, ""},
      {"row_blue", K::Panel, "", 0x3A8DFF66, ""},
      {"row_red", K::Panel, "", 0xF0544C66, ""},
      {"ShowAllOff", K::Icon, "eye-off", kGrey, ""},
      {"ShowAllOn", K::Icon, "eye", kWhite, ""},
      // Stages, levels, tasks and stars.
      {"Stage/S", K::Badge, "", kLime, "S"},
      {"Stage/0", K::Badge, "", kGrey, "0"},
      {"Stage/1", K::Badge, "", kBlue, "1"},
      {"Stage/2", K::Badge, "", kBlue, "2"},
      {"Stage/3", K::Badge, "", kBlue, "3"},
      {"Stage/4", K::Badge, "", kBlue, "4"},
      {"Stage/5", K::Badge, "", kBlue, "5"},
      {"Stage/6", K::Badge, "", kBlue, "6"},
      {"Stage/7", K::Badge, "", kBlue, "7"},
      {"Stage/8", K::Badge, "", kBlue, "8"},
      {"Stage/9", K::Badge, "", kBlue, "9"},
      {"RiderLevel/own", K::Badge, "star", kLime, ""},
      {"RiderLevel/other", K::Badge, "star", kGrey, ""},
      {"task_state_open", K::Icon, "checkbox-blank-circle-outline", kGrey, ""},
      {"task_state_done", K::Icon, "check-circle", kLime, ""},
      {"task_bar1_open", K::Track, "", kTrackGrey, ""},
      {"task_bar1_done", K::Track, "", kLime, ""},
      {"Challenge/star", K::Icon, "star", kGold, ""},
      {"Challenge/equip", K::Icon, "tshirt-crew", kWhite, ""},
      {"Challenge/avatar", K::Icon, "account-circle", kWhite, ""},
      {"img_star_empty", K::Icon, "star-outline", kGrey, ""},
      {"img_star_full", K::Icon, "star", kGold, ""},
      // Camps, events and teams.
      {"Camp/AvatarPlaceholder", K::Avatar, "account", kGrey, ""},
      {"Camp/CoachPlaceholder", K::Avatar, "account", kLime, ""},
      {"Camp/CoverPlaceholder", K::Cover, "dumbbell", kDark, ""},
      {"Camp/CourseDone", K::Icon, "check-circle", kLime, ""},
      {"Camp/CourseOpen", K::Icon, "lock-open", kWhite, ""},
      {"Camp/CourseOver", K::Panel, "", 0xC0FF3540, ""},
      {"Camp/CourseOverHover", K::Frame, "", kLime, ""},
      {"Camp/WeekSelected", K::Frame, "", kLime, ""},
      {"Camp/StampFinished", K::Badge, "check", kLime, ""},
      {"Camp/StampGraduated", K::Badge, "school", kGold, ""},
      {"Camp/Letter", K::Letter, "email", 0xE64C40FF, ""},
      {"MatchType/Race", K::Icon, "trophy", kGold, ""},
      {"Event/DefaultLogo", K::Badge, "flag-checkered", kBlue, ""},  // a race that has no logo of its own
      {"MatchType/Group", K::Icon, "account-multiple", kBlue, ""},
      {"MatchIcon/Clock", K::Icon, "clock", kGrey, ""},
      {"MatchIcon/ClockSelected", K::Icon, "clock", kLime, ""},
      {"MatchIcon/Race", K::Icon, "flag-checkered", kGrey, ""},
      {"MatchIcon/RaceSelected", K::Icon, "flag-checkered", kLime, ""},
      {"Team/DefaultBadge", K::Badge, "shield", kBlue, ""},
      {"DefaultTeamLogo", K::Badge, "shield", kBlue, ""},
      {"Order/Placeholder", K::Cover, "ticket", kDark, ""},
      {"Cover/Placeholder", K::Cover, "image", kDark, ""},
      // Riders, coaches and their gender marks.
      {"Avatar/Default", K::Avatar, "account", kGrey, ""},
      {"img_frame_rider", K::Frame, "", kOrange, ""},
      {"Avatar/Selected", K::Frame, "", kOrange, ""},
      {"img_frame_guest", K::Frame, "", kGrey, ""},
      {"img_guest_head", K::Avatar, "account-outline", kGrey, ""},
      {"DefaultHead", K::Avatar, "account", kGrey, ""},
      {"Image/defaultAvatar", K::Avatar, "account", kGrey, ""},
      {"avatar_default", K::Avatar, "account", kGrey, ""},
      {"coach_default_header", K::Avatar, "account", kLime, ""},
      {"Sex/Female", K::Icon, "gender-female", 0xFF7BB0FF, ""},
      {"Sex/Male", K::Icon, "gender-male", kBlue, ""},
      {"Sex/Unknown", K::Icon, "help-circle", kGrey, ""},
      {"Sprites/gender_female", K::Icon, "gender-female", 0xFF7BB0FF, ""},
      {"Sprites/gender_male", K::Icon, "gender-male", kBlue, ""},
      {"img_female", K::Icon, "gender-female", 0xFF7BB0FF, ""},
      {"img_male", K::Icon, "gender-male", kBlue, ""},
      {"icon_female", K::Icon, "gender-female", 0xFF7BB0FF, ""},
      {"icon_male", K::Icon, "gender-male", kBlue, ""},
      // Small marks the pages share: page dots (tinted by their state), the refresh and
      // download symbols, reminder dots, the leader's crown, the time mark, a tip's backdrop and
      // the prize picture that stands until a prize's own arrives.
      {"Icon/Dot", K::Icon, "checkbox-blank-circle", kWhite, ""},
      {"Icon/Refresh", K::Icon, "refresh", kWhite, ""},
      {"Icon/Done", K::Icon, "check-circle", kLime, ""},
      {"Icon/Download", K::Icon, "download", kWhite, ""},
      {"Icon/Remind", K::Icon, "checkbox-blank-circle", kRed, ""},
      {"Icon/Crown", K::Icon, "crown", kGold, ""},
      {"Icon/Clock", K::Icon, "clock", kWhite, ""},
      {"Icon/Open", K::Icon, "chevron-down", kWhite, ""},
      {"Icon/Close", K::Icon, "close", kWhite, ""},
      // The follow states of a rider's row: followed, and following each other.
      {"Social/Following", K::Icon, "account-check", kWhite, ""},
      {"Social/FollowEachOther", K::Icon, "swap-horizontal", kWhite, ""},
      // A room's seats: a free one waiting for a rider, one the room does not open.
      {"Seat/Free", K::Icon, "plus", kGrey, ""},
      {"Seat/Locked", K::Icon, "lock", kGrey, ""},
      {"Avatar/InUse", K::Icon, "check-circle", kGreen, ""},
      // A room page's marks: a password room, its venue, watching closed, the room's speaker.
      {"Room/Lock", K::Icon, "lock", kGold, ""},
      {"Room/Venue", K::Icon, "store", kWhite, ""},
      {"Room/WatchClosed", K::Icon, "eye-off", kGrey, ""},
      {"Room/SpeakerOn", K::Icon, "volume-high", kWhite, ""},
      {"Room/SpeakerOff", K::Icon, "volume-off", kGrey, ""},
      {"Panel/Tip", K::Panel, "", 0x252935E6, ""},
      {"Prize/Placeholder", K::Cover, "gift", kDark, ""},
      {"Upload/Add", K::Plate, "camera", kWhite, ""},
      // Results, records, evaluations and sharing.
      {"Chart/EmptyGraph", K::Icon, "chart-line", kGrey, ""},
      {"Record/item_bg", K::Panel, "", kDark, ""},
      {"Record/selected", K::Icon, "checkbox-marked-circle", kLime, ""},
      {"Record/unselected", K::Icon, "checkbox-blank-circle-outline", kGrey, ""},
      {"Result/eco_share", K::Icon, "share-variant", kWhite, ""},
      {"Result/Reload", K::Icon, "refresh", kDark, ""},
      {"Result/Uploaded", K::Icon, "check-circle", kGreen, ""},
      {"Strava/switch_on", K::Icon, "toggle-switch", kLime, ""},
      {"Strava/switch_off", K::Icon, "toggle-switch-off", kGrey, ""},
      {"Ecology/RegSportSucc", K::Icon, "check-circle", kGreen, ""},
      {"Ecology/StartSportSucc", K::Icon, "check-circle", kGreen, ""},
      {"Ecology/StartSportFail-1", K::Icon, "alert-circle", kRed, ""},
      {"Ecology/StartSportFail151", K::Icon, "alert-circle", kRed, ""},
      {"img_csr_good", K::Icon, "thumb-up-outline", kGrey, ""},
      {"img_csr_good_on", K::Icon, "thumb-up", kLime, ""},
      {"img_csr_bad", K::Icon, "thumb-down-outline", kGrey, ""},
      {"img_csr_bad_on", K::Icon, "thumb-down", kRed, ""},
      {"img_good", K::Icon, "thumb-up", kLime, ""},
      {"img_bad", K::Icon, "thumb-down", kRed, ""},
      {"img_eval_fail", K::Icon, "close-circle", kRed, ""},
      {"img_eval_ok", K::Icon, "check-circle", kLime, ""},
      {"img_submit_off", K::Panel, "", kGrey, ""},
      {"img_submit_on", K::Panel, "", kLime, ""},
      {"Image/ResultFemale", K::Icon, "human-female", kWhite, ""},
      {"Image/ResultMale", K::Icon, "human-male", kWhite, ""},
      {"Image/ResultRower", K::Icon, "rowing", kWhite, ""},
      {"Image/RowFaster", K::Icon, "chevron-double-up", kLime, ""},
      {"Image/RowSlower", K::Icon, "chevron-double-down", kRed, ""},
      {"Image/HandPosition2", K::Icon, "hand-pointing-right", kWhite, ""},
      {"Image/HandPosition3", K::Icon, "hand-pointing-right", kLime, ""},
      {"Image/ShareBg3", K::Cover, "bike", kDark, ""},
      {"Image/logo_en", K::Cover, "", kDark, "QUORIN"},
      // The spectator's speed gauge: a ring the gauge's radial fill cuts to the speed.
      {"Observer/SpeedRing", K::Ring, "", kWhite, ""},
      // A result's completion ring (its fill cuts it to the share done).
      {"Result/CompletionRing", K::Ring, "", kWhite, ""},
      // The busy indicator's frames, played in turn.
      {"Busy/Spin_0", K::Spinner, "", kWhite, "0"},
      {"Busy/Spin_1", K::Spinner, "", kWhite, "1"},
      {"Busy/Spin_2", K::Spinner, "", kWhite, "2"},
      {"Busy/Spin_3", K::Spinner, "", kWhite, "3"},
      {"Busy/Spin_4", K::Spinner, "", kWhite, "4"},
      {"Busy/Spin_5", K::Spinner, "", kWhite, "5"},
      {"Busy/Spin_6", K::Spinner, "", kWhite, "6"},
      {"Busy/Spin_7", K::Spinner, "", kWhite, "7"},
      // The world's sponsor spaces before (or without) a sponsor's pictures: the arch's beam,
      // the roll banners, the print on the road and the podium's backdrop.
      {"World/Ad_Arch", K::Banner, "", kBlue, "QUORIN"},
      {"World/Ad_Roll", K::Poster, "bike", kBlue, "QUORIN"},
      {"World/Ad_Ground", K::Cover, "", kDark, "QUORIN"},
      {"World/Ad_Podium", K::Cover, "", kDark, "QUORIN"},
      {"Guide/TipImgBg", K::Panel, "", kDark, ""},
      {"Gif/bg_0", K::Cover, "bike", kDark, ""},
      {"Gif/bg_1", K::Cover, "run", kDark, ""},
      {"Gif/bg_2", K::Cover, "rowing", kDark, ""},
      {"ZOLO/Exchange", K::Icon, "swap-horizontal", kWhite, ""},
      // Music, explore and the mini-maps of the worlds.
      {"icon_music", K::Icon, "music-note", kLime, ""},
      {"like_on", K::Icon, "heart", kRed, ""},
      {"like_off", K::Icon, "heart-outline", kGrey, ""},
      {"Explore/Follow", K::Icon, "account-plus", kWhite, ""},
      {"ghost", K::Icon, "ghost", kWhite, ""},
      {"default_avatar", K::Avatar, "account", kGrey, ""},
      {"task_bar2_open", K::Track, "", kTrackGrey, ""},
      {"task_bar2_done", K::Track, "", kLime, ""},
      {"task_bar2_first_open", K::Track, "", kTrackGrey, ""},
      {"task_bar2_first_done", K::Track, "", kLime, ""},
      {"task_bar3_first_open", K::Track, "", kTrackGrey, ""},
      {"task_bar3_first_done", K::Track, "", kLime, ""},
      {"task_bar3_open", K::Track, "", kTrackGrey, ""},
      {"task_bar3_done", K::Track, "", kLime, ""},
      {"task_bar4_first_open", K::Track, "", kTrackGrey, ""},
      {"task_bar4_first_done", K::Track, "", kLime, ""},
      {"task_bar4_open", K::Track, "", kTrackGrey, ""},
      {"task_bar4_done", K::Track, "", kLime, ""},
      {"task_bar_first_open", K::Track, "", kTrackGrey, ""},
      {"task_bar_first_done", K::Track, "", kLime, ""},
      {"task_bar_open", K::Track, "", kTrackGrey, ""},
      {"task_bar_done", K::Track, "", kLime, ""},
      {"MiniMap/Nks", K::Cover, "map", 0x2E5E3AFF, ""},
      {"MiniMap/Old", K::Cover, "map", 0x5E4E2EFF, ""},
      {"MiniMap/Teleixiya", K::Cover, "map", 0x2E4A5EFF, ""},
      // A series leg on a real-world route: a plain ground under the route's sign and name.
      {"Series/RouteGround", K::Cover, "", 0x34483AFF, ""},
      {"Series/RouteSign", K::Icon, "routes", kWhite, ""},
  };
  return table;
}

// Name lookup over the table, built once on first use. It stores pointers to the table's elements,
// which stay good because that vector is static, constant and never resized. If two rows had the
// same name, emplace would keep the first, and the second could not be found by name.
const std::unordered_map<std::string, const SpriteEntry*>& Index() {
  static const auto index = [] {
    std::unordered_map<std::string, const SpriteEntry*> m;
    for (const SpriteEntry& e : Table()) m.emplace(e.name, &e);
    return m;
  }();
  return index;
}

// Splits a packed colour into floats from 0 to 1. For 0xC0FF35FF the bytes are 192, 255, 53 and
// 255, which gives about 0.75, 1, 0.21 and 1.
engine::Color Unpack(uint32_t c) {
  return {static_cast<float>(c >> 24 & 0xFF) / 255, static_cast<float>(c >> 16 & 0xFF) / 255,
          static_cast<float>(c >> 8 & 0xFF) / 255, static_cast<float>(c & 0xFF) / 255};
}
// Darkens by scaling the colour channels towards black and leaves alpha alone, so a translucent
// panel stays as translucent as its row says. A factor above 1 could push a channel past 1.
engine::Color Shade(engine::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
// Moves a channel the share k of its remaining way to white: 0.2 with k = 0.25 becomes 0.2 + 0.8 *
// 0.25 = 0.4. With k between 0 and 1 the result stays in range.
engine::Color Light(engine::Color c, float k) {
  return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}
// A symbol's colour that reads on a shape of colour `c`.
engine::Color OnShape(engine::Color c) {
  // Weighs the channels by how bright they look, green most, and picks the dark symbol above 0.6.
  // kGold comes to about 0.75 and gets the dark one, kBlue to about 0.51 and gets white. kBronze,
  // at about 0.59, is close to the limit: a slightly lighter bronze would turn its number dark.
  return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b > 0.6f ? engine::Color{0.15f, 0.16f, 0.21f, 1}
                                                           : engine::Color::White();
}

// The border a sliced picture keeps at its corners.
engine::SpriteBorder BorderOf(SpriteKind k) {
  // The border has to cover the corner radius used in Draw, or stretching would distort the
  // rounding. Panel and Frame are 48 pixels square with a radius of 12, so 16 on each side leaves
  // a 16 pixel middle to stretch.
  if (k == SpriteKind::Panel || k == SpriteKind::Frame) return {16, 16, 16, 16};
  // A track is 32 by 16 with a radius of 8: borders of 8 keep both round ends and leave 16 pixels
  // of width to stretch, while top and bottom together use up the height.
  if (k == SpriteKind::Track) return {8, 8, 8, 8};
  return {};
}

// Sprites made by Resolve, by name. An entry may be null: it records a load that failed, which is
// different from a name without an entry.
std::map<std::string, std::shared_ptr<engine::Sprite>>& Resolved() {
  static std::map<std::string, std::shared_ptr<engine::Sprite>> resolved;
  return resolved;
}
}  // namespace

// Gives the row for a name, or null when the table lacks it. The pointer leads into the static
// table, so it may be kept and must not be freed. Names match whole and with case: "Rank/1" is
// found, "rank/1" is not.
const SpriteEntry* SpriteTable::Find(const std::string& name) {
  auto it = Index().find(name);
  return it == Index().end() ? nullptr : it->second;
}

const std::vector<SpriteEntry>& SpriteTable::All() { return Table(); }

std::vector<const SpriteEntry*> SpriteTable::Art() {
  std::vector<const SpriteEntry*> out;
  for (const SpriteEntry& e : Table())
    if (IsArt(e)) out.push_back(&e);
  return out;
}

// The name goes in unchanged, folders included: "Rank/1" becomes "Assets/_AB/UI/Rank/1.png".
// Resolve asks the catalogue for exactly this text.
std::string SpriteTable::ArtAddress(const std::string& name) { return "Assets/_AB/UI/" + name + ".png"; }

// Paints the picture of one row. Rectangles are given as left, top, width and height, y grows
// downwards, and later shapes cover earlier ones, so the order of the calls is the order of the
// layers. Nothing is kept here; Resolve keeps the finished sprite.
engine::Image SpriteTable::Draw(const SpriteEntry& e) {
  using engine::Color;
  Color c = Unpack(e.colour);
  switch (e.kind) {
    case SpriteKind::Icon: {
      engine::render::ArtCanvas art(64, 64);
      art.Icon(e.icon, {4, 4, 56, 56}, c);
      return art.ToImage();
    }
    case SpriteKind::Plate: {
      engine::render::ArtCanvas art(96, 96);
      // The plate's own colours are fixed, so the row's colour reaches only the symbol.
      art.FillRoundedRect({2, 2, 92, 92}, 22, {0.2f, 0.22f, 0.28f, 0.88f}, {0.1f, 0.11f, 0.15f, 0.88f});
      art.StrokeRoundedRect({3, 3, 90, 90}, 21, {1, 1, 1, 0.22f}, 2);
      // A plate without a symbol, such as Chat/Button, stays blank. The box is centred: 22 + 52 /
      // 2 = 48, half of 96.
      if (*e.icon) art.Icon(e.icon, {22, 22, 52, 52}, c);
      return art.ToImage();
    }
    case SpriteKind::Panel: {
      engine::render::ArtCanvas art(48, 48);
      art.FillRoundedRect({0, 0, 48, 48}, 12, Light(c, 0.12f), Shade(c, 0.85f));
      // The outline's alpha follows the panel's own: at 0x66 (0.4) it is 0.12 * 0.4 = 0.048. A
      // fixed 0.12 would stand out on a faint panel.
      art.StrokeRoundedRect({0.5f, 0.5f, 47, 47}, 12, {1, 1, 1, 0.12f * c.a}, 1);
      return art.ToImage();
    }
    case SpriteKind::Track: {
      engine::render::ArtCanvas art(32, 16);
      // The radius is half the height, which makes both ends half circles. BorderOf depends on
      // this radius.
      art.FillRoundedRect({0, 0, 32, 16}, 8, c);
      return art.ToImage();
    }
    case SpriteKind::Frame: {
      engine::render::ArtCanvas art(48, 48);
      // The wash inside the frame has a fixed alpha of 0.12 whatever the row says, so what lies
      // under the frame shows through; the outline uses the row's own alpha.
      art.FillRoundedRect({1, 1, 46, 46}, 12, {c.r, c.g, c.b, 0.12f});
      art.StrokeRoundedRect({2, 2, 44, 44}, 11, c, 3);
      return art.ToImage();
    }
    case SpriteKind::Avatar: {
      engine::render::ArtCanvas art(128, 128);
      art.FillCircle({64, 64}, 62, Light(c, 0.3f), Shade(c, 0.7f));
      // A row without a symbol falls back to "account". OnShape judges the row's colour and not
      // the lightened or darkened disc, so kLime gets a dark figure and kGrey a white one.
      art.Icon(*e.icon ? e.icon : "account", {24, 22, 80, 80}, OnShape(c));
      art.StrokeCircle({64, 64}, 61, {1, 1, 1, 0.5f}, 3);
      return art.ToImage();
    }
    case SpriteKind::Badge: {
      engine::render::ArtCanvas art(96, 96);
      art.FillCircle({48, 48}, 44, Light(c, 0.35f), Shade(c, 0.75f));
      art.StrokeCircle({48, 48}, 42, Shade(c, 0.55f), 4);
      art.StrokeCircle({48, 48}, 36, {1, 1, 1, 0.35f}, 2);
      // Text wins over the symbol, so a row that names both shows only its text. A row with
      // neither, such as musicmatch_rank_blue, gives a plain disc.
      if (*e.text) art.Text(e.text, {20, 20, 56, 56}, 44, OnShape(c));
      else if (*e.icon) art.Icon(e.icon, {24, 24, 48, 48}, OnShape(c));
      return art.ToImage();
    }
    case SpriteKind::Marker: {
      engine::render::ArtCanvas art(48, 48);
      art.FillCircle({24, 24}, 21, Light(c, 0.3f), c);
      art.StrokeCircle({24, 24}, 20, Color::White(), 3);
      // Rim and symbol are white whatever the row's colour is, unlike on a badge, which asks
      // OnShape. A marker row with a symbol therefore needs a colour that white stands out on.
      if (*e.icon) art.Icon(e.icon, {13, 13, 22, 22}, Color::White());
      return art.ToImage();
    }
    case SpriteKind::Cover: {
      engine::render::ArtCanvas art(320, 180);
      art.FillRoundedRect({0, 0, 320, 180}, 0, Light(c, 0.25f), Shade(c, 0.6f));
      // The lime wedge rises from the lower left corner to 70 pixels below the top at the right
      // edge. It is drawn before symbol and text, so both stay on top of it.
      art.FillPolygon({{0, 180}, {320, 70}, {320, 180}}, {0.75f, 1, 0.2f, 0.18f});
      // Symbol and text share the middle of the cover: the symbol takes 120 to 200 across and 50
      // to 130 down, the text box 20 to 300 and 40 to 140. A row with both would draw the text
      // over the symbol.
      if (*e.icon) art.Icon(e.icon, {120, 50, 80, 80}, {1, 1, 1, 0.85f});
      if (*e.text) art.Text(e.text, {20, 40, 280, 100}, 64, {0.75f, 1, 0.2f, 1});
      return art.ToImage();
    }
    case SpriteKind::Gauge: {
      // 260 x 90 as the read-out draws it: name and value on the upper half, the bar's track
      // 220 x 12 at 20..240 x 69..81.
      engine::render::ArtCanvas art(260, 90);
      art.FillRoundedRect({1, 1, 258, 88}, 16, {0.16f, 0.18f, 0.23f, 0.94f}, {0.08f, 0.09f, 0.12f, 0.94f});
      art.StrokeRoundedRect({1.5f, 1.5f, 257, 87}, 15, {c.r, c.g, c.b, 0.8f}, 2);
      art.FillRoundedRect({8, 12, 4, 40}, 2, c);
      // The symbol reaches from 8 to 60 down, into the half where the read-out writes, and its low
      // alpha keeps it in the background.
      if (*e.icon) art.Icon(e.icon, {196, 8, 52, 52}, {c.r, c.g, c.b, 0.22f});
      // Paints only the empty track. Its 220 by 12 equals the size of the Bar picture, so a fill
      // laid at (20, 69) covers it exactly; the two sizes have to change together.
      art.FillRoundedRect({20, 69, 220, 12}, 6, {1, 1, 1, 0.1f});
      return art.ToImage();
    }
    case SpriteKind::Banner: {
      engine::render::ArtCanvas art(1024, 160);
      art.FillRoundedRect({0, 0, 1024, 160}, 0, Light(c, 0.2f), Shade(c, 0.7f));
      // Two lime stripes of 10 pixels close the banner at the top and the bottom. The text box
      // from 22 to 138 lies between them with 12 pixels to spare on both sides.
      art.FillRoundedRect({0, 0, 1024, 10}, 0, {0.75f, 1, 0.2f, 1});
      art.FillRoundedRect({0, 150, 1024, 10}, 0, {0.75f, 1, 0.2f, 1});
      if (*e.text) art.Text(e.text, {40, 22, 944, 116}, 104, Color::White());
      return art.ToImage();
    }
    case SpriteKind::Poster: {
      engine::render::ArtCanvas art(168, 400);
      art.FillRoundedRect({0, 0, 168, 400}, 0, Light(c, 0.2f), Shade(c, 0.7f));
      art.FillRoundedRect({0, 0, 168, 12}, 0, {0.75f, 1, 0.2f, 1});
      // The symbol ends at 190 and the text box begins at 230, so unlike on a cover both can be
      // used together, as World/Ad_Roll does.
      if (*e.icon) art.Icon(e.icon, {24, 70, 120, 120}, Color::White());
      if (*e.text) art.Text(e.text, {8, 230, 152, 60}, 40, {0.75f, 1, 0.2f, 1});
      return art.ToImage();
    }
    case SpriteKind::Ring: {
      engine::render::ArtCanvas art(160, 160);
      art.StrokeCircle({80, 80}, 70, c, 16);
      return art.ToImage();
    }
    case SpriteKind::Spinner: {
      engine::render::ArtCanvas art(96, 96);
      // The frame number is the row's text. atoi gives 0 for text that is no number, and the clamp
      // keeps the value within the eight dots.
      const int lead = std::clamp(std::atoi(e.text), 0, 7);
      for (int i = 0; i < 8; ++i) {
        const float turn = 6.2831853f * static_cast<float>(i) / 8;
        // Tells how many places a dot trails the leading one. The 8 is added before the remainder,
        // because in C++ a negative left side gives a negative remainder: with lead 1 and i = 6,
        // (1 - 6 + 8) % 8 is 3, while -5 % 8 would be -5.
        const int behind = (lead - i + 8) % 8;  // 0: the bright dot
        engine::Color dot = c;
        // A place behind costs 0.22 of the opacity: 1, 0.78, 0.56, 0.34, and then 0.12 is raised
        // to the floor of 0.15. Without the floor the value would be negative from five places on
        // (1 - 1.1).
        dot.a = c.a * std::max(1.0f - 0.22f * static_cast<float>(behind), 0.15f);
        // Sine for x and minus cosine for y put dot 0 at the top, (48, 12), and dot 2 at the
        // right, (84, 48), so the frames turn clockwise. The larger leading dot reaches 36 + 9 =
        // 45 of the 48 pixels from centre to edge.
        art.FillCircle({48 + 36 * std::sin(turn), 48 - 36 * std::cos(turn)}, behind == 0 ? 9.0f : 7.0f, dot);
      }
      return art.ToImage();
    }
    case SpriteKind::Letter: {
      // 300 x 200: the envelope's body, the folds from its lower corners, the flap from its
      // upper edge down to the middle and the seal where they meet.
      engine::render::ArtCanvas art(300, 200);
      art.FillRoundedRect({0, 0, 300, 200}, 10, Light(c, 0.15f), Shade(c, 0.8f));
      // The folds meet at (150, 95), above the flap's tip at 112, so the flap drawn next hides the
      // join.
      art.FillPolygon({{0, 200}, {150, 95}, {300, 200}}, {0, 0, 0, 0.12f});
      // The darker flap comes first and reaches down to 112; the lighter one over it stops at 106.
      // The narrow dark edge left between them reads as the flap's shadow, so these two calls have
      // to stay in this order.
      art.FillPolygon({{4, 4}, {296, 4}, {150, 112}}, Shade(c, 0.7f));
      art.FillPolygon({{4, 4}, {296, 4}, {150, 106}}, Light(c, 0.3f));
      // The seal covers both flap tips, and its gold is fixed whatever the row's colour is. The
      // symbol's box, 130 to 170 across and 88 to 128 down, shares its centre at (150, 108).
      art.FillCircle({150, 108}, 30, {0.98f, 0.84f, 0.36f, 1}, {0.8f, 0.58f, 0.12f, 1});
      if (*e.icon) art.Icon(e.icon, {130, 88, 40, 40}, {0.55f, 0.2f, 0.12f, 0.9f});
      return art.ToImage();
    }
    case SpriteKind::Machine: {
      // 128 x 128 on a clear ground: the stand, the frame from it to the saddle and the bars,
      // the flywheel at the front and the crank between.
      engine::render::ArtCanvas art(128, 128);
      // Draws a straight tube of width w from a to b as a four-cornered polygon. (nx, ny) is the
      // direction turned by 90 degrees with length w / 2: from (34, 110) to (44, 40) with w = 9,
      // len is about 70.7 and the offset about (4.5, 0.6). The two ends must differ, or len is
      // zero and the division has no usable result.
      auto bar = [&art, c](engine::Vector2 a, engine::Vector2 b, float w) {
        const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
        const float nx = -dy / len * w / 2, ny = dx / len * w / 2;
        art.FillPolygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}, c);
      };
      // The parts share one flat colour, so with an opaque row their overlaps merge into a single
      // silhouette. A translucent colour would make the joints visible.
      art.FillRoundedRect({12, 108, 104, 10}, 5, c);
      bar({34, 110}, {44, 40}, 9);
      bar({92, 110}, {84, 32}, 9);
      bar({42, 66}, {86, 56}, 8);
      art.FillRoundedRect({24, 32, 34, 9}, 4, c);
      art.FillRoundedRect({74, 24, 32, 8}, 4, c);
      art.StrokeCircle({88, 84}, 19, c, 6);
      art.FillCircle({88, 84}, 5, c);
      art.FillCircle({58, 84}, 6, c);
      bar({58, 84}, {66, 98}, 5);
      return art.ToImage();
    }
    case SpriteKind::Bar: {
      engine::render::ArtCanvas art(220, 12);
      art.FillRoundedRect({0, 0, 220, 12}, 6, Light(c, 0.25f), Shade(c, 0.7f));
      // Nine dark ticks split the bar into tenths. They are 2 wide and centred on 22, 44 and so on
      // to 198, hence the - 1. The loop leaves out 0 and 10, whose ticks would lie on the bar's
      // ends.
      for (int i = 1; i < 10; ++i) art.FillRoundedRect({22.0f * static_cast<float>(i) - 1, 2, 2, 8}, 1, {0, 0, 0, 0.25f});
      return art.ToImage();
    }
  }
  // Reached when a kind has no case above; the result is then a default-constructed image. The
  // switch has no default label, so a compiler that warns about unhandled enumerators can name a
  // kind added without a case.
  return {};
}

engine::Color SpriteTable::ItemColour(const std::string& rid) {
  return engine::render::ArtCanvas::NameColour(rid, 0.2f, 0.75f);
}

// Draws an item's icon directly, outside the table and the kept sprites, so the picture is painted
// anew at each call and a caller that needs it often has to keep it.
engine::Image SpriteTable::DrawEquipIcon(const std::string& rid, const std::string& type) {
  static const std::pair<const char*, const char*> kSymbols[] = {
      {"bicycle", "bike"}, {"jerseys", "tshirt-crew"}, {"helmet", "security"}, {"glasses", "glasses"}, {"dress", "tshirt-v"}};
  // This fallback stands unless a type matches. The comparison is exact: "helmet" gives
  // "security", while "Helmet" or an unknown type keeps the question mark.
  const char* symbol = "help-circle";
  for (auto [t, icon] : kSymbols)
    if (type == t) symbol = icon;
  engine::Color c = ItemColour(rid);
  engine::render::ArtCanvas art(128, 128);
  art.FillRoundedRect({4, 4, 120, 120}, 24, {0.2f, 0.22f, 0.28f, 1}, {0.1f, 0.11f, 0.15f, 1});
  art.StrokeRoundedRect({5, 5, 118, 118}, 23, {c.r, c.g, c.b, 0.7f}, 3);
  art.Icon(symbol, {24, 24, 80, 80}, c);
  return art.ToImage();
}

// Gives the sprite for a name, or null when there is nothing to show: the name is unknown, the
// catalogue does not list the art yet, or its load failed. Only a failed load is remembered; the
// other two are looked at again at the next call.
std::shared_ptr<engine::Sprite> SpriteTable::Resolve(const std::string& name) {
  auto& resolved = Resolved();
  if (auto it = resolved.find(name); it != resolved.end()) return it->second;
  const SpriteEntry* e = Find(name);
  static const SpriteEntry kEquipIcon{"", SpriteKind::Badge, "", 0, ""};
  // rfind with position 0 can match only at the start, so this is a prefix test. Names with the
  // equipment prefix that have no row of their own share one entry, whose kind also decides the
  // border.
  if (!e && name.rfind(EquipIconName(""), 0) == 0) e = &kEquipIcon;  // drawn with the item's assets
  if (!e) return nullptr;
  std::shared_ptr<engine::Texture2D> texture;
  if (!IsArt(*e)) {
    // A drawn picture needs no catalogue, so it is available before any download.
    texture = std::make_shared<engine::Texture2D>(Draw(*e), name);
  } else {
    // Art comes from the asset bundles; until the catalogue lists it there is nothing to show.
    std::string address = ArtAddress(name);
    auto catalog = engine::Assets::Catalog();
    // Returns before anything is stored in resolved. A null stored here would hide the art until
    // Reset, even after a later catalogue lists it.
    if (!catalog || !catalog->BundleOfAsset(address)) return nullptr;
    auto op = engine::Assets::LoadAsset(address);
    // The texture is taken before the operation is released, and the shared pointer keeps it alive
    // afterwards.
    if (op.IsValid() && op.Result()) texture = op.Result()->Texture();
    if (op.IsValid()) engine::Assets::Release(op);
    if (!texture) engine::Log::Warning("[Sprites] art ", address, " did not load");
  }
  std::shared_ptr<engine::Sprite> sprite = texture ? engine::Sprite::Create(texture, name) : nullptr;
  if (sprite) sprite->border = BorderOf(e->kind);
  resolved[name] = sprite;  // a failed load is not retried every frame
  return sprite;
}

// Forgets the kept sprites and the remembered failures, so the next Resolve draws or loads again.
// Sprites that callers still hold live on through their shared pointers, but are then different
// objects from the newly resolved ones.
void SpriteTable::Reset() { Resolved().clear(); }

}  // namespace quorin
