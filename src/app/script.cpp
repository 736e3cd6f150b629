#include "app/script.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "engine/core/files.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble {

// One row a command: its arguments, what reading the script checks, and what running it does. wait, frames
// and quit have no run of their own: ScriptRunner::advance paces the frames with them.
struct ScriptRunner::Command {
  const char* name;
  int minArgs, maxArgs;                     // expect's last argument may hold spaces, so it may have more
  bool recorded;                            // input the run received: --record writes the line out as given
  std::string (*check)(const ScriptLine&);  // at load: why the line cannot run, or ""
  std::string (*run)(ScriptRunner&, const ScriptLine&);  // why it failed, or ""
};

namespace {

bool parseNumber(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

bool parseInt32(const std::string& s, std::int32_t& out) {
  double d = 0;
  if (!parseNumber(s, d) || d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) return false;
  out = static_cast<std::int32_t>(d);
  return true;
}

// --- what reading a script checks ---------------------------------------------------------------

std::string checkWait(const ScriptLine& l) {
  double d = 0;
  if (!parseNumber(l.args[0], d) || d < 0) return "expected a number";
  return d > Script::kMaxWaitSeconds ? "a wait of more than a day" : "";
}
std::string checkFrames(const ScriptLine& l) {
  double d = 0;
  if (!parseNumber(l.args[0], d) || d < 0) return "expected a number";
  return d > Script::kMaxFrames || d != std::floor(d) ? "expected a whole number of frames, at most a day's"
                                                      : "";
}
std::string checkAxis(const ScriptLine& l) {
  double d = 0;
  return !parseNumber(l.args[1], d) || d < -1 || d > 1 ? "expected a number from -1 to 1" : "";
}
std::string checkSave(const ScriptLine& l) {
  std::int32_t n = 0;
  return parseInt32(l.args[1], n) ? "" : "expected a whole number";
}
std::string checkExpect(const ScriptLine& l) {
  std::int32_t n = 0;
  if (l.args[0] == "saved" && l.args.size() >= 3 && !parseInt32(l.args[2], n))
    return "expected a whole number";
  return "";
}
std::string checkBot(const ScriptLine& l) {
  return l.args[0] == "on" || l.args[0] == "off" ? "" : "expected on or off";
}
std::string checkDevice(const ScriptLine& l) {
  InputDevice device = InputDevice::Touch;
  return parseDevice(l.args[0], device) ? "" : "expected keyboard, pad or touch";
}

// --- what running a command does ----------------------------------------------------------------

std::string runScene(ScriptRunner& r, const ScriptLine& l) {
  return r.world().loadSceneNow(l.args[0]) ? "" : "no scene " + l.args[0];
}

std::string runCall(ScriptRunner& r, const ScriptLine& l) {
  // Type.Op or Type@Object.Op
  const std::string& target = l.args[0];
  auto dot = target.rfind('.');
  if (dot == std::string::npos) return "expected Type.Operation";
  std::string typePart = target.substr(0, dot), op = target.substr(dot + 1);
  std::string objectName;
  if (auto at = typePart.find('@'); at != std::string::npos) {
    objectName = typePart.substr(at + 1);
    typePart = typePart.substr(0, at);
  }
  Component* found = nullptr;
  for (Component* comp : r.world().allComponents()) {
    if (!comp || comp->type().name() != typePart) continue;
    if (!objectName.empty() && comp->gameObject().name() != objectName) continue;
    found = comp;
    break;
  }
  if (!found) return "no " + typePart + (objectName.empty() ? "" : " on " + objectName) + " in the scene";
  std::string err;
  return found->call(op, l.args.size() > 1 ? l.args[1] : std::string{}, &err) ? "" : err;
}

std::string runClick(ScriptRunner& r, const ScriptLine& l) {
  const std::string& path = l.args[0];
  GameObject* o = r.world().find(path);
  if (!o) return "no object " + path + " to click";
  Button* b = o->getComponent<Button>();
  if (!b) return path + " is not a button";
  // Pressed where a finger would press it: a cover over the button takes the press.
  Button* target = b->shown() ? &ui::topmostOver(r.world(), *b, r.screen, r.safeInsets) : b;
  if (target != b)
    logWarning("script line " + std::to_string(l.number) + ": the click on " + path + " lands on " +
               target->gameObject().path());
  return target->press() ? "" : path + " cannot be pressed now (hidden or not interactable)";
}

std::string runInput(ScriptRunner& r, const ScriptLine& l) {
  r.world().input().tapButton(l.args[0]);
  return "";
}

std::string runAxis(ScriptRunner& r, const ScriptLine& l) {
  r.world().input().setAxis(l.args[0], std::strtof(l.args[1].c_str(), nullptr));
  return "";
}

std::string runDevice(ScriptRunner& r, const ScriptLine& l) {
  InputDevice device = InputDevice::Touch;
  parseDevice(l.args[0], device);  // checked when the script was read
  r.world().input().setDevice(device);
  return "";
}

std::string runSave(ScriptRunner&, const ScriptLine& l) {
  std::int32_t value = 0;
  parseInt32(l.args[1], value);  // checked when the script was read
  Services::store().setInt(l.args[0], value);
  return "";
}

std::string runState(ScriptRunner& r, const ScriptLine&) {
  if (r.onState) r.onState();
  return "";
}

std::string runHash(ScriptRunner& r, const ScriptLine&) {
  if (r.onHash) r.onHash();
  return "";
}

std::string runPrint(ScriptRunner& r, const ScriptLine& l) {
  if (r.onPrint) r.onPrint(l.args[0]);
  return "";
}

std::string runBot(ScriptRunner& r, const ScriptLine& l) {
  if (r.onBot) r.onBot(l.args[0] == "on");
  return "";
}

std::string expectSaved(const ScriptLine& l) {
  const auto& a = l.args;
  if (a.size() < 3) return "expect saved KEY VALUE";
  std::int32_t want = 0;
  parseInt32(a[2], want);
  KeyValueStore& store = Services::store();
  const int got = store.getInt(a[1], 0);
  if (store.hasKey(a[1]) && got == want) return "";
  return "expected saved " + a[1] + " = " + a[2] + ", is " +
         (store.hasKey(a[1]) ? std::to_string(got) : std::string("absent"));
}

// expect PATH WHAT: what holds for one object.
std::string expectObject(World& world, const ScriptLine& l) {
  const std::string& path = l.args[0];
  GameObject* o = world.find(path);
  std::string what = l.rest.substr(l.rest.find(path) + path.size());
  what.erase(0, what.find_first_not_of(" \t"));
  if (what == "missing") return o ? path + " exists" : "";
  if (!o) return "no object " + path;
  if (what == "shown") return o->activeInHierarchy() ? "" : path + " is hidden";
  if (what == "hidden") return !o->activeInHierarchy() ? "" : path + " is shown";
  if (what.rfind("text=", 0) == 0) {
    std::string want = what.substr(5);
    Text* t = o->getComponent<Text>();
    if (!t)
      if (auto* label = o->findChild("Label")) t = label->getComponent<Text>();
    if (!t) return path + " has no text";
    return t->text == want ? "" : path + " reads '" + t->text + "', not '" + want + "'";
  }
  if (what.rfind("fill=", 0) == 0) {
    Image* i = o->getComponent<Image>();
    if (!i) return path + " has no image";
    double want = std::strtod(what.c_str() + 5, nullptr);
    return std::fabs(i->fill() - want) < 1e-3 ? "" : path + " fill is " + std::to_string(i->fill());
  }
  if (what == "interactable" || what == "locked") {
    Button* b = o->getComponent<Button>();
    if (!b) return path + " is not a button";
    return b->interactable == (what == "interactable") ? "" : path + " is not " + what;
  }
  return "cannot check '" + what + "'";
}

std::string runExpect(ScriptRunner& r, const ScriptLine& l) {
  if (l.args[0] == "scene") {
    const std::string& now = r.world().sceneName();
    return now == l.args[1] ? "" : "expected scene " + l.args[1] + ", is " + now;
  }
  if (l.args[0] == "saved") return expectSaved(l);
  return expectObject(r.world(), l);
}

}  // namespace

const ScriptRunner::Command* ScriptRunner::findCommand(const std::string& name) {
  static const Command kCommands[] = {
      {"wait", 1, 1, false, checkWait, nullptr},       {"frames", 1, 1, false, checkFrames, nullptr},
      {"scene", 1, 1, true, nullptr, runScene},        {"call", 1, 2, true, nullptr, runCall},
      {"click", 1, 1, true, nullptr, runClick},        {"input", 1, 1, true, nullptr, runInput},
      {"axis", 2, 2, true, checkAxis, runAxis},        {"device", 1, 1, true, checkDevice, runDevice},
      {"save", 2, 2, true, checkSave, runSave},        {"state", 0, 0, false, nullptr, runState},
      {"hash", 0, 0, false, nullptr, runHash},         {"print", 1, 1, false, nullptr, runPrint},
      {"expect", 2, 3, false, checkExpect, runExpect}, {"bot", 1, 1, false, checkBot, runBot},
      {"quit", 0, 0, false, nullptr, nullptr},
  };
  for (const Command& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

bool Script::parse(const std::string& text, Script& out, std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    ScriptLine line;
    line.number = number;
    if (!(words >> line.command)) continue;
    std::string w;
    while (words >> w) line.args.push_back(w);
    auto start = raw.find(line.command) + line.command.size();
    line.rest = raw.substr(start);
    line.rest.erase(0, line.rest.find_first_not_of(" \t"));
    line.rest.erase(line.rest.find_last_not_of(" \t\r") + 1);
    auto fail = [&](const std::string& why) {
      if (error) *error = std::to_string(number) + ": " + why + ": " + raw;
      return false;
    };
    const ScriptRunner::Command* cmd = ScriptRunner::findCommand(line.command);
    if (!cmd) return fail("unknown command");
    // expect's text= may hold spaces: only its fewest arguments are counted.
    const bool freeText = line.command == "expect";
    const int n = static_cast<int>(line.args.size());
    if (n < cmd->minArgs || (!freeText && n > cmd->maxArgs)) return fail("wrong number of arguments");
    if (cmd->check)
      if (std::string why = cmd->check(line); !why.empty()) return fail(why);
    out.lines.push_back(std::move(line));
  }
  return true;
}

bool Script::load(const std::string& path, Script& out, std::string* error) {
  std::string text, why;
  if (!files::readCapped(path, kMaxBytes, text, &why)) {
    if (error) *error = "cannot read the scenario " + path + ": " + why;
    return false;
  }
  std::string lineError;
  if (!parse(text, out, &lineError)) {
    if (error) *error = path + ":" + lineError;
    return false;
  }
  if (out.lines.empty()) {
    if (error) *error = "the scenario " + path + " has no commands";
    return false;
  }
  return true;
}

int ScriptRunner::run(const std::function<bool()>& step) {
  while (advance(step)) {
  }
  return exitCode_;
}

// Commands between two runs of frames are carried out together at the start of the next frame, after its
// clock has moved on and before its input step: that is where a window's events land, so a recorded
// session replays to the same log. A failure among them ends the run after that frame.
bool ScriptRunner::advance(const std::function<bool()>& step) {
  if (done_) return false;
  while (framesLeft_ == 0) {
    const ScriptLine* line = next_ < script_.lines.size() ? &script_.lines[next_] : nullptr;
    if (!line || line->command == "quit") {
      // What is left after the last frames (or before quit) runs at once, between frames.
      Services::runPosted();
      if (!stop_) execBatch(batch_);
      done_ = true;
      return false;
    }
    ++next_;
    const std::string& c = line->command;
    if (c != "wait" && c != "frames") {
      batch_.push_back(line);
      continue;
    }
    if (!batch_.empty()) {
      std::vector<const ScriptLine*> lines = std::move(batch_);
      batch_.clear();
      Services::post([this, lines] { execBatch(lines); });
    }
    double amount = std::strtod(line->args[0].c_str(), nullptr);
    // Bounded by the parse, but a tiny frame duration could still ask for more frames than a counter holds.
    const double frames = std::min(c == "wait" ? amount / dt_ : amount, 1e15);
    framesLeft_ = std::llround(frames);
    // A wait of no frames still gives its commands a frame to land in.
    if (framesLeft_ == 0 && Services::hasPosted()) framesLeft_ = 1;
  }
  --framesLeft_;
  if (!step() || stop_) {
    done_ = true;
    return false;
  }
  return true;
}

void ScriptRunner::execBatch(const std::vector<const ScriptLine*>& lines) {
  for (const ScriptLine* l : lines)
    if (!stop_ && !exec(*l)) stop_ = true;
}

bool ScriptRunner::exec(const ScriptLine& line) {
  const Command* cmd = findCommand(line.command);  // the parse let no other kind through
  if (!cmd || !cmd->run) return true;
  if (cmd->recorded && onRecord) onRecord(line.command + " " + line.rest);
  const std::string why = cmd->run(*this, line);
  if (why.empty()) return true;
  logError("script line " + std::to_string(line.number) + ": " + why);
  exitCode_ = 1;
  return false;
}

}  // namespace rumble
