// The simulated health-service kit of the phone maker: the app's plug-in that links a spinning
// bike or rowing machine registered in the phone's health service. Calls by method name
// ("checkLoginStatus", "loginHealth", "cancelScope", "startSport"(type), "registerSportData",
// "endSport", "unregisterSportData", "sendTargetPower"(power, cadence), "SendResistance"(grade,
// speed, weight)); every answer is a text sent to the callback object (`kCallbackObject`), a
// result code in decimal or, once a second while subscribed, the sport data as a JSON object.
//
//   engine::SimHealthKit::Install();
//   auto& kit = engine::SimHealthKit::Script();
//   kit.machine = engine::SimHealthKit::Machine::SpinningBike;   // linked in the health service
//   kit.authorised = true;
//   kit.data.power = 180;
//   kit.Next("startSport", {151});                               // the next start fails
//   kit.Commands();                                              // every call, in order
//
// The script belongs to the main thread, as do the plug-in's calls and its ticks.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace quorin::engine {

class SimHealthKit {
 public:
  static constexpr const char* kClassName = "com.halvik.quorinMatch.HuaweiHealthExtentedKit";
  // The scene object the kit addresses its callbacks to.
  static constexpr const char* kCallbackObject = "EcologyManager";

  enum class Machine { None, SpinningBike, Rower };

  // One scripted answer: its code, sent `delay` seconds (unscaled) after the call; a silent
  // answer never comes.
  struct Answer {
    int code = 0;
    double delay = 0.05;
    bool silent = false;
  };

  // The linked machine's live values, sent once a second while the data subscription runs.
  struct Data {
    int power = 0, cadence = 0, heart = 0, level = 0;
    double speed = 0, paddleFrequency = 0, calorie = 0, distance = 0, duration = 0;
    int totalPaddle = 0;
    int state = 2;  // running
  };

  struct Command {
    std::string method;
    std::vector<std::string> args;  // numbers in their text form
  };

  struct State {
    Machine machine = Machine::None;   // what the health service has linked
    bool authorised = false;           // the rider authorised the app in the health service
    bool approveOnLogin = true;        // "loginHealth" leaves the app authorised
    double answerDelay = 0.05;         // default delay of every answer
    double dataInterval = 1.0;         // seconds between two sport-data messages
    Data data;
    // Strokes added per data message while rowing (the stroke count then grows by itself).
    int strokesPerMessage = 0;

    // Queues answers for the next calls of `method` (taken before the default answer).
    void Next(const std::string& method, std::vector<Answer> answers);
    void Next(const std::string& method, std::initializer_list<int> codes);
    const std::vector<Command>& Commands() const { return commands; }
    int Count(const std::string& method) const;
    bool Subscribed() const { return subscribed; }
    bool SessionRunning() const { return session; }

    // Internal bookkeeping of the kit (read by tests through the accessors above).
    std::map<std::string, std::deque<Answer>> queued;
    std::vector<Command> commands;
    bool session = false, subscribed = false;
    double nextData = 0;
  };

  // Installs the plug-in class with a fresh script; Uninstall removes it.
  static void Install();
  static void Uninstall();
  static State& Script();

  // Sends one sport-data message now: the current data with `state` (0-4), or a raw text.
  static void SendState(int state);
  static void SendRaw(const std::string& text);
  // The JSON text of the current data with `state`.
  static std::string DataText(int state);
};

}  // namespace quorin::engine
