/*
 * Turns an argument list into one complete run of the app and its exit code. Options are parsed
 * into local variables and checked first, so a bad command line ends before the data folder is
 * locked or a server started. The folder lock, the display, the sound and the local services then
 * come up in that order, and either a person's run or the scripted ride goes on top of them. Both
 * kinds of run close the same way: pending record ends are written, the upload worker is stopped
 * and the main loop is reset while the services still exist.
 */
#include "app/AppCommandLine.h"

#include <chrono>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/AppDisplay.h"
#include "app/AppSound.h"
#include "app/PersonRun.h"
#include "local/LocalHistory.h"
#include "local/LocalServices.h"
#include "engine/AppConfig.h"
#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "engine/storage/FileLock.h"
#include "engine/storage/Paths.h"
#include "engine/voice/Microphone.h"
#include "records/QuorinSTManager.h"
#include "records/upload/RecordRetransmissionMan.h"

namespace quorin::app {


// Run sends this text to `out` for --help and to `err` after a parse error; the later checks print
// just their own message.
void AppCommandLine::Usage(std::ostream& out) {
  out << "usage: quorin [options]\n"
         "  With --window and no --script the app is yours: sign in, pair the simulated devices and ride\n"
         "  from the pages until you close the window (F1 shows the keys).\n"
         "  --local-services     start the local stand-in servers on 127.0.0.1 and ride against them\n"
         "                       (the scripted ride needs them; default when run by scripts/run)\n"
         "  --data-dir DIR       persistent data folder (default: $QUORIN_DATA_DIR or the user's data folder)\n"
         "  --api-base URL       API server base address (replaced by the local services when started)\n"
         "  --script TEXT        rider actions, separated by ';'\n"
         "                       (default: \"signin; connect; freeride; start; ride 5; finish\")\n"
         "                         signin      type the local rider's account on the login page; the home page with\n"
         "                                     the rider's data (a first visit chooses the bicycle on the sport type page)\n"
         "                         connect     scan for and connect the simulated trainer, power meter and strap\n"
         "                         freeride    the home page's start button: the free ride on the fixture world\n"
         "                                     (room entry, loading scene)\n"
         "                         workout ID  follow a friend's link to workout ID (501: the local class's\n"
         "                                     ladder), room entry, loading scene; it ends at its length\n"
         "                         race [S]    enter the local race starting S seconds later (120; negative: it\n"
         "                                     started S seconds ago): held on the start road, released at the\n"
         "                                     start, the race's other riders on the road; it ends at its distance\n"
         "                         realrace    enter the local race on a recorded real-world route (3 km), starting\n"
         "                                     30 s later: held on the start, released at the start\n"
         "                         music ID    follow a music class link (601: the local class): its music\n"
         "                                     downloaded, room entry; it ends at the class's length\n"
         "                         musicfreeride  the music free ride on the fixture world, with its goal dialog\n"
         "                         firstclass  a new rider's first class from the home feed's notice (with\n"
         "                                     --set local_new_rider=true), on the trainer as a spinning bike\n"
         "                         musicrace TYPE  the quick-play page's music race, 1 single or 2 two on two, on the\n"
         "                                     trainer as a spinning bike: paired on the local real-time server with its\n"
         "                                     other riders, started together; it ends at the race's length\n"
         "                         resume      go back into the ride the app left unfinished, as the home page offers\n"
         "                         fitroute    the first of the rider's activity-file routes (the local 1 km route\n"
         "                                     made from a FIT file), converted, room entry; it ends at its distance\n"
         "                         route LID   the free-ride page from the home page: route LID (1 or 2 locally)\n"
         "                                     selected, its detail and ranks loaded, started from the page\n"
         "                         explore     the explore page (map 9 on the fixture world): the last ride's end\n"
         "                                     chosen, started; its timed stages and explored roads are tracked\n"
         "                         room        the quick-play page's rooms: the rider's own race room created in the\n"
      "                                     hall, a member of the local room readies, started from the room; after\n"
      "                                     the ride the rider leaves the kept room\n"
      "                         freerow     the rowing machine chosen on the home page, the simulated rower\n"
      "                                     connected, the quick-play page's free rowing\n"
      "                         voice ROOM  join voice room ROOM of the local services as a speaker, speaker and\n"
         "                                     microphone (--mic) open; heard voices go to the sound (--audio-out)\n"
         "                         start       the ride scene set up (a class or music race counts in); recording starts\n"
         "                         ride N      ride N minutes (fractions allowed)\n"
         "                         finish      quit dialog confirmed: upload, result page, exit loading, home page\n"
         "  --power W --cadence RPM --hr BPM\n"
         "                       the scripted rider's steady effort (default 200 W, 85 rpm, 140 bpm)\n"
         "  --rider STEPS        effort over time instead: SECOND:POWER/CADENCE/HR,... from the connection on\n"
         "                       (e.g. \"0:180/80/130,120:250/90/150\")\n"
         "  --no-peers           no scripted riders beside the rider\n"
         "  --no-bots            no bot\n"
         "  --crowd N            N more riders, scripted by the local real-time server, on the fixture world's loop\n"
         "  --quiet              no line a second, only the result\n"
         "  --realtime           pace the ride to the wall clock (default: as fast as possible)\n"
         "  --epoch MS           the ride clock at the start, ms since 1970 UTC (default: now), for\n"
         "                       runs that must give the same records every time; without it the\n"
         "                       real-time link's clock is the machine's\n"
         "  --verbose            print the engine log\n"
         "  --mic FILE           a WAV file as the microphone of voice chat (any rate and channels; the\n"
         "                       window otherwise captures the computer's microphone)\n"
         "  --retry-upload       answer a failed upload's dialog with RETRY once (default: YES, the ride is left\n"
         "                       and its record queued for the next start)\n"
         "  --faults SPEC        the local services fail as asked: family=fault[:count],... (count: how many\n"
         "                       requests, or real-time episodes, it hits; default every one), e.g.\n"
         "                       \"storage=503:3,accounts=timeout:1,realtime=drop:2\"\n";
  // The fault syntax is described by LocalFaults, which also parses it, so a change to one is made
  // next to the other. The display and sound options below follow the same pattern.
  out << LocalFaults::Usage();
  out <<
         "  --set KEY=VALUE      a setting for this run, e.g. local_keep_database=true (the local services keep what\n"
         "                       they accept in the data folder's local_services.db across starts, as a person's\n"
         "                       window run does; scripted runs otherwise start from a fresh world),\n"
         "                       bluetooth_backend=bluez (bluez: the computer's\n"
         "                       bluetoothd; sim: the simulated devices; auto: BlueZ when the system bus has an\n"
         "                       adapter; scripted runs keep the simulated devices unless it is set) and\n"
         "                       bluetooth_bus_address=ADDRESS (the D-Bus bus to find bluetoothd on);\n"
         "                       mdns_backend=avahi|sim|auto and mdns_bus_address=ADDRESS the same for network\n"
         "                       trainers found through avahi-daemon (mdns_service_type=TYPE: the type they announce)\n";
  out << AppDisplay::Usage();
  out << AppSound::Usage();
}

// Besides a failed script, code 1 also covers a data folder that could not be locked and local
// services that did not start. A person's run returns whatever PersonRun::Run gives. Settings go
// into the static AppConfig and nothing here takes them back out on return, which matters to a
// test that calls this more than once.
int AppCommandLine::Run(int argc, char** argv, std::ostream& out, std::ostream& err, const CommandLineHooks& hooks) {
  bool localServices = false, verbose = false, help = false;
  RideScriptOptions opt;
  DisplayOptions display;
  SoundOptions sound;
  std::string riderSteps, error, dataDir, apiBase, mic, faultSpec;
  std::vector<std::string> settings;
  std::vector<LocalFaults::Fault> faults;
  // Numbers are read as doubles, range-checked by the parser and narrowed later: --power 199.9
  // becomes 199 and --crowd 2.7 becomes 2, while cadence and heart rate keep their fractions as
  // floats.
  double epoch = 0, power = 0, cadence = 0, heart = 0, crowd = 0;

  // The usage text is the app's own (Usage), so the library's help flag is replaced by ours.
  CLI::App cli{"quorin"};
  // CLI11 starts with its own -h,--help and refuses a second option of that name, so without this
  // call the next line would throw, outside the try below.
  cli.set_help_flag();
  cli.add_flag("-h,--help", help);
  cli.add_flag("--local-services", localServices);
  // The returned pointers are kept where the code must tell an option that was given from one left
  // out; dereferenced as a bool, an option is true once it appeared on the command line.
  auto* dataDirOpt = cli.add_option("--data-dir", dataDir);
  auto* apiBaseOpt = cli.add_option("--api-base", apiBase);
  auto* scriptOpt = cli.add_option("--script", opt.script);
  // The upper bound is the start of the year 2100 UTC in milliseconds. Doubles hold whole numbers
  // exactly up to 2^53, far above it, so the cast to int64_t loses no millisecond.
  auto* epochOpt = cli.add_option("--epoch", epoch)->check(CLI::Range(0.0, 4102444800000.0));
  auto* riderOpt = cli.add_option("--rider", riderSteps);
  auto* powerOpt = cli.add_option("--power", power)->check(CLI::Range(0.0, 3000.0));
  auto* cadenceOpt = cli.add_option("--cadence", cadence)->check(CLI::Range(0.0, 250.0));
  auto* heartOpt = cli.add_option("--hr", heart)->check(CLI::Range(0.0, 250.0));
  // This flag has to clear a field that is on by default, so a callback stores false; binding the
  // field itself would store true. The same goes for --no-bots and --quiet.
  cli.add_flag("--no-peers", [&opt](int64_t) { opt.peers = false; });
  cli.add_flag("--no-bots", [&opt](int64_t) { opt.bots = false; });
  auto* crowdOpt = cli.add_option("--crowd", crowd)->check(CLI::Range(0.0, 5000.0));
  cli.add_flag("--quiet", [&opt](int64_t) { opt.printSeconds = false; });
  cli.add_flag("--retry-upload", opt.retryUpload);
  cli.add_flag("--realtime", opt.realtime);
  auto* micOpt = cli.add_option("--mic", mic);
  cli.add_flag("--verbose", verbose);
  auto* faultsOpt = cli.add_option("--faults", faultSpec);
  // A vector option would otherwise go on taking the bare words after it. With one value per
  // --set, two settings are written as `--set a=1 --set b=2`.
  cli.add_option("--set", settings)->allow_extra_args(false);
  // The display and sound options join the same parser, so they must be added before parse() and
  // their structs are filled by it.
  AppDisplay::AddOptions(cli, display);
  AppSound::AddOptions(cli, sound);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    err << "bad command line: " << e.what() << "\n";
    Usage(err);
    return 2;
  }
  // The checks stop at the first failure, so `error` holds the message of the one that failed.
  if (!AppDisplay::CheckOptions(cli, display, &error) || !AppSound::CheckOptions(cli, sound, &error)) {
    err << error << "\n";
    return 2;
  }
  // The file is opened here to fail early with code 2. The opened microphone is dropped and only
  // the path is kept, as a setting.
  if (*micOpt) {
    if (!engine::Microphone::FromWav(mic, &error)) {
      err << "--mic " << mic << ": " << error << "\n";
      return 2;
    }
    engine::AppConfig::Set("voice_mic_file", mic);
  }
  // Answered before the faults, the --set pairs and the script are looked at, so mistakes in those
  // do not hide the usage text.
  if (help) {
    Usage(out);
    return 0;
  }
  // Parsed now so that a bad SPEC ends with code 2; the list waits in `faults` until the services
  // it applies to are running.
  if (*faultsOpt && !LocalFaults::Parse(faultSpec, &faults, &error)) {
    err << error << "\n";
    return 2;
  }
  // Each pair is split at its first '=', so a value may contain more of them: `a=b=c` sets a to
  // `b=c`. An empty value as in `a=` is accepted, an empty key as in `=b` is not.
  for (const std::string& pair : settings) {
    size_t eq = pair.find('=');
    if (eq == std::string::npos || eq == 0) {
      err << "--set takes KEY=VALUE, not " << pair << "\n";
      return 2;
    }
    engine::AppConfig::Set(pair.substr(0, eq), pair.substr(eq + 1));
  }
  // Has to come before the folder lock below, which asks Paths for the folder to lock.
  if (*dataDirOpt) engine::Paths::SetPersistentDataPath(dataDir);
  if (*apiBaseOpt) engine::AppConfig::Set("api_base_url", apiBase);
  // What counts is whether --script was given, not its text: spelling out the default script still
  // makes the run scripted.
  bool scripted = static_cast<bool>(*scriptOpt), epochGiven = static_cast<bool>(*epochOpt);
  if (epochGiven) opt.epochMs = static_cast<int64_t>(epoch);
  // These three options change single fields of the first effort step, so --power 250 alone leaves
  // the default cadence and heart rate. front() relies on RideScriptOptions starting with at least
  // one step.
  if (*powerOpt) opt.rider.front().power = static_cast<int>(power);
  if (*cadenceOpt) opt.rider.front().cadence = static_cast<float>(cadence);
  if (*heartOpt) opt.rider.front().heartRate = static_cast<float>(heart);
  if (*crowdOpt) opt.crowd = static_cast<int>(crowd);
  if (!*riderOpt) riderSteps.clear();
  // A window without a script is the app for a person, on the local services.
  bool person = display.window && !scripted;
  // Tells the ride whether its clock was asked for. epochMs cannot show that, because it is filled
  // with the machine's time when --epoch is left out.
  opt.epochFixed = epochGiven;
  if (!epochGiven)
    opt.epochMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch()).count();
  // A person's run skips the script, although opt.script still holds its default text, but its
  // --rider steps are checked too. An empty --rider counts as none.
  if ((!person && !RideScript::Parse(opt.script, &opt.actions, &error)) ||
      (!riderSteps.empty() && !RideScript::ParseRider(riderSteps, &opt.rider, &error))) {
    err << error << "\n";
    return 2;
  }
  // The flag is not read again after this check: the services below start for both kinds of run,
  // so a window without a script does not need --local-services.
  if (!localServices && !person) {
    err << "the scripted ride runs on the local services only: add --local-services\n";
    return 2;
  }
  engine::Log::SetEcho(verbose);
  // One app a data folder: a second one would resume the first one's running ride, write into
  // its record and send its queued rides beside it.
  engine::FileLock folderLock;
  // folderLock is declared before the display, the sound and the services, so it is destroyed
  // after all of them and the folder stays held while they shut down.
  if (!engine::TakeDataFolderLock(folderLock, engine::Paths::PersistentDataPath(), &error)) {
    err << error << "\n";
    return 1;
  }
  // Runs after all parsing and before the display starts, so a changed `realtime` still reaches
  // the display. The choice between a person's and a scripted run is already made and cannot be
  // changed here.
  if (hooks.adjust) hooks.adjust(opt);

  int rc = 0;
  AppDisplay pictures;
  // A person's window is started in the same mode as a --realtime ride, whether or not that flag
  // was given.
  if (!pictures.Start(display, opt.realtime || person, &error)) {
    err << error << "\n";
    return 2;
  }
  AppSound speakers;
  if (!speakers.Start(sound, display.window, &error)) {
    err << error << "\n";
    return 2;
  }
  {
    // The enclosing block bounds the life of the services: they go at its end, before the sound
    // and the display. The test on IsOverridden lets an explicit local_keep_database=false stand
    // in a person's run.
    LocalServices services;
    // A person's app keeps the local services' world in the data folder from start to start,
    // as the servers would; a scripted run starts from a fresh one unless told to keep it.
    if (person && !engine::AppConfig::IsOverridden("local_keep_database")) services.KeepDatabase(true);
    if (!services.Start(&error)) {
      err << "local services: " << error << "\n";
      return 1;
    }
    // A notice from the store is only reported; the run goes on and its exit code is not affected.
    if (std::string notice = services.StoreNotice(); !notice.empty()) out << "local services: " << notice << "\n";
    // Added before either kind of run begins, so that even its first requests can meet a fault.
    for (const auto& f : faults) services.Faults().Add(f);
    // The moment a ride's summary is on the server and its answer not yet with the app, held
    // open past the request time limit and named on the output (a kill test lands in it).
    if (engine::AppConfig::GetBool("local_hold_summary_answers"))
      if (LocalHistory* history = HistoryStandIns(services.Http()))
        history->HoldSummaryAnswers(engine::AppConfig::GetNumber("http_timeout", 30) + 1, [&out](const std::string& key) {
          // Posted to the main loop instead of written on the spot. The key is copied because the
          // reference may not outlive this callback, and the flush gets the line out before a test
          // kills the process. With http_timeout at its fallback of 30, the answer is held for 31
          // seconds.
          engine::MainLoop::Post([&out, key] { out << "local services: summary " << key << " kept, its answer held\n" << std::flush; });
        });
    out << "local services: API " << services.ApiBaseUrl() << ", real-time 127.0.0.1:" << services.RealtimePort()
        << "\n";
    // PersonRun gets 0 when --epoch was left out, not the machine's time already stored in
    // opt.epochMs, so the two cases stay distinguishable.
    if (person) {
      rc = PersonRun::Run(services, epochGiven ? opt.epochMs : 0, out);
      // Called while the services still run and before the last write of pending record ends, so a
      // test sees the state the window left behind.
      if (hooks.closed) hooks.closed(services);
      if (QuorinSTManager::WritePendingEnds() > 0)
        engine::Log::Warning("[RECORD] the storage is still full: a record's last seconds are lost with the app");
      // A queued ride's upload still under way stops here (the ride stays queued for the next
      // start): its worker must not outlive the loop and the services it talks to.
      RecordRetransmissionMan::Shutdown();
      // The order matters: first the upload worker stops, then the loop is reset, and the services
      // are destroyed last, when the return leaves the block.
      engine::MainLoop::Reset();
      return rc;
    }
    // Blocks until the script is over. A failed step comes back in the result instead of ending
    // the program, so the summary and the closing steps below happen either way.
    RideResult r = RideScript::Run(services, opt, out);
    RideScript::PrintSummary(r, out);
    out.flush();
    // Only the script's own outcome decides the code; a record end that cannot be written below is
    // logged and leaves it as it is.
    rc = r.ok ? 0 : 1;
    // The summary is already flushed and the services still answer, so a test can compare what was
    // printed with what the servers hold.
    if (hooks.finished) hooks.finished(services, r);
    // A record whose end still waited for space gets a last try before the app goes.
    if (QuorinSTManager::WritePendingEnds() > 0)
      engine::Log::Warning("[RECORD] the storage is still full: a record's last seconds are lost with the app");
    // The same closing order as in a person's run; the services follow at the end of this block.
    RecordRetransmissionMan::Shutdown();
    engine::MainLoop::Reset();
  }
  // Reached by scripted runs only. The sound, the display and the folder lock are let go on the
  // way out, in that order.
  return rc;
}

}  // namespace quorin::app
