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
namespace {

struct CommandShape {
  const char* name;
  int minArgs, maxArgs;
};
constexpr CommandShape kCommands[] = {{"wait", 1, 1},  {"frames", 1, 1}, {"scene", 1, 1}, {"call", 1, 2},
                                      {"click", 1, 1}, {"input", 1, 1},  {"axis", 2, 2},  {"device", 1, 1},
                                      {"save", 2, 2},  {"state", 0, 0},  {"print", 1, 1}, {"expect", 2, 3},
                                      {"bot", 1, 1},   {"quit", 0, 0}};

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

}  // namespace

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
    const CommandShape* shape = nullptr;
    for (auto& s : kCommands)
      if (line.command == s.name) shape = &s;
    auto fail = [&](const std::string& why) {
      if (error) *error = std::to_string(number) + ": " + why + ": " + raw;
      return false;
    };
    if (!shape) return fail("unknown command");
    // expect's text= and print's paths may hold spaces only in the last argument.
    bool freeText = line.command == "expect";
    if (static_cast<int>(line.args.size()) < shape->minArgs ||
        (!freeText && static_cast<int>(line.args.size()) > shape->maxArgs))
      return fail("wrong number of arguments");
    double d = 0;  // g++ -O2 cannot see that every use below is after a parse
    std::int32_t n = 0;
    if ((line.command == "wait" || line.command == "frames") && (!parseNumber(line.args[0], d) || d < 0))
      return fail("expected a number");
    if (line.command == "wait" && d > Script::kMaxWaitSeconds) return fail("a wait of more than a day");
    if (line.command == "frames" && (d > Script::kMaxFrames || d != std::floor(d)))
      return fail("expected a whole number of frames, at most a day's");
    if (line.command == "axis" && (!parseNumber(line.args[1], d) || d < -1 || d > 1))
      return fail("expected a number from -1 to 1");
    if (line.command == "save" && !parseInt32(line.args[1], n)) return fail("expected a whole number");
    if (line.command == "expect" && line.args[0] == "saved" && line.args.size() >= 3 &&
        !parseInt32(line.args[2], n))
      return fail("expected a whole number");
    if (line.command == "bot" && line.args[0] != "on" && line.args[0] != "off")
      return fail("expected on or off");
    InputDevice device = InputDevice::Touch;
    if (line.command == "device" && !parseDevice(line.args[0], device))
      return fail("expected keyboard, pad or touch");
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
      if (!stop_) execBatch(batch_, step);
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
      Services::post([this, lines, step] { execBatch(lines, step); });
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

void ScriptRunner::execBatch(const std::vector<const ScriptLine*>& lines, const std::function<bool()>& step) {
  for (const ScriptLine* l : lines)
    if (!stop_ && !exec(*l, step, exitCode_)) stop_ = true;
}

bool ScriptRunner::exec(const ScriptLine& line, const std::function<bool()>& step, int& exitCode) {
  const auto& a = line.args;
  auto failed = [&](const std::string& why) {
    logError("script line " + std::to_string(line.number) + ": " + why);
    exitCode = 1;
    return false;
  };
  (void)step;
  const std::string& c = line.command;
  if (c == "state") {
    if (onState) onState();
    return true;
  }
  if (c == "print") {
    if (onPrint) onPrint(a[0]);
    return true;
  }
  if (c == "bot") {
    if (onBot) onBot(a[0] == "on");
    return true;
  }
  if (onRecord && (c == "scene" || c == "call" || c == "click" || c == "input" || c == "axis" ||
                   c == "device" || c == "save"))
    onRecord(c + " " + line.rest);
  if (c == "scene") {
    if (!world_.loadSceneNow(a[0])) return failed("no scene " + a[0]);
    return true;
  }
  if (c == "input") {
    world_.input().tapButton(a[0]);
    return true;
  }
  if (c == "device") {
    InputDevice device = InputDevice::Touch;
    parseDevice(a[0], device);
    world_.input().setDevice(device);
    return true;
  }
  if (c == "axis") {
    world_.input().setAxis(a[0], std::strtof(a[1].c_str(), nullptr));
    return true;
  }
  if (c == "save") {
    std::int32_t value = 0;
    parseInt32(a[1], value);  // checked when the script was read
    Services::store().setInt(a[0], value);
    return true;
  }
  if (c == "click") {
    GameObject* o = world_.find(a[0]);
    if (!o) return failed("no object " + a[0] + " to click");
    Button* b = o->getComponent<Button>();
    if (!b) return failed(a[0] + " is not a button");
    // Pressed where a finger would press it: a cover over the button takes the press.
    Button* target = b->shown() ? &ui::topmostOver(world_, *b, screen, safeInsets) : b;
    if (target != b)
      logWarning("script line " + std::to_string(line.number) + ": the click on " + a[0] + " lands on " +
                 target->gameObject().path());
    if (!target->press()) return failed(a[0] + " cannot be pressed now (hidden or not interactable)");
    return true;
  }
  if (c == "call") {
    // Type.Op or Type@Object.Op
    const std::string& target = a[0];
    auto dot = target.rfind('.');
    if (dot == std::string::npos) return failed("expected Type.Operation");
    std::string typePart = target.substr(0, dot), op = target.substr(dot + 1);
    std::string objectName;
    if (auto at = typePart.find('@'); at != std::string::npos) {
      objectName = typePart.substr(at + 1);
      typePart = typePart.substr(0, at);
    }
    Component* found = nullptr;
    for (Component* comp : world_.allComponents()) {
      if (!comp || comp->type().name() != typePart) continue;
      if (!objectName.empty() && comp->gameObject().name() != objectName) continue;
      found = comp;
      break;
    }
    if (!found)
      return failed("no " + typePart + (objectName.empty() ? "" : " on " + objectName) + " in the scene");
    std::string err;
    if (!found->call(op, a.size() > 1 ? a[1] : std::string{}, &err)) return failed(err);
    return true;
  }
  if (c == "expect") {
    if (a[0] == "scene") {
      if (world_.sceneName() != a[1]) return failed("expected scene " + a[1] + ", is " + world_.sceneName());
      return true;
    }
    if (a[0] == "saved") {
      if (a.size() < 3) return failed("expect saved KEY VALUE");
      std::int32_t want = 0;
      parseInt32(a[2], want);
      int got = Services::store().getInt(a[1], 0);
      if (!Services::store().hasKey(a[1]) || got != want)
        return failed("expected saved " + a[1] + " = " + a[2] + ", is " +
                      (Services::store().hasKey(a[1]) ? std::to_string(got) : std::string("absent")));
      return true;
    }
    GameObject* o = world_.find(a[0]);
    std::string what = line.rest.substr(line.rest.find(a[0]) + a[0].size());
    what.erase(0, what.find_first_not_of(" \t"));
    if (what == "missing") return o ? failed(a[0] + " exists") : true;
    if (!o) return failed("no object " + a[0]);
    if (what == "shown") return o->activeInHierarchy() ? true : failed(a[0] + " is hidden");
    if (what == "hidden") return !o->activeInHierarchy() ? true : failed(a[0] + " is shown");
    if (what.rfind("text=", 0) == 0) {
      std::string want = what.substr(5);
      Text* t = o->getComponent<Text>();
      if (!t)
        if (auto* label = o->findChild("Label")) t = label->getComponent<Text>();
      if (!t) return failed(a[0] + " has no text");
      return t->text == want ? true : failed(a[0] + " reads '" + t->text + "', not '" + want + "'");
    }
    if (what.rfind("fill=", 0) == 0) {
      Image* i = o->getComponent<Image>();
      if (!i) return failed(a[0] + " has no image");
      double want = std::strtod(what.c_str() + 5, nullptr);
      return std::fabs(i->fill() - want) < 1e-3 ? true
                                                : failed(a[0] + " fill is " + std::to_string(i->fill()));
    }
    if (what == "interactable" || what == "locked") {
      Button* b = o->getComponent<Button>();
      if (!b) return failed(a[0] + " is not a button");
      return b->interactable == (what == "interactable") ? true : failed(a[0] + " is not " + what);
    }
    return failed("cannot check '" + what + "'");
  }
  return failed("unknown command " + c);
}

}  // namespace rumble
