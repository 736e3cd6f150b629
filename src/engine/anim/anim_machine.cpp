/*
 * Turns an asset document into an AnimMachine and samples the tracks of its clips. Loading by path
 * and parsing from text both end in fromDoc, which reads the parameters first and then lets Reader
 * resolve names into indices, each section relying on those read before it. Faults are recorded on
 * the document and reading carries on, so one pass can gather several. The caller gets a machine
 * even on failure, and has to look at its ok flag and error text before using it.
 */
#include "engine/anim/anim_machine.h"

#include <algorithm>
#include <initializer_list>
#include <map>

#include "platform/assets.h"
#include "platform/log.h"

namespace rumble {

// A linear search where the first match wins; -1 stands for no such state, and the readers below
// test for it before indexing.
int AnimMachine::findState(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// The pointer leads into params, so it holds only until that list grows.
const AnimParam* AnimMachine::findParam(std::string_view name) const {
  for (auto& p : params)
    if (p.name == name) return &p;
  return nullptr;
}

namespace {

// Reserved only when "from" is a plain string; inside a list it is looked up like an ordinary
// state name.
constexpr std::string_view kAnyState = "any state";

// Fills the machine in place through a reference, so the machine must outlive the reader.
// Parameters have to be in it already, since conditions are checked against them.
class Reader {
 public:
  Reader(AnimMachine& m) : m_(m) {}

  // The order matters: states look up clips by name, and the default and the transitions look up
  // states. Reading a section earlier would report good names as unknown.
  void read(AssetNode root) {
    checkKeys(root, {"parameters", "default", "clips", "states", "transitions"});
    readClips(root["clips"]);
    readStates(root["states"]);
    AssetNode def = root["default"];
    std::string name = def.getString();
    m_.defaultState = m_.findState(name);
    if (def.isString() && m_.defaultState < 0) def.fail("unknown state '" + name + "'");
    readTransitions(root["transitions"]);
  }

 private:
  AnimClip readClip(const std::string& name, AssetNode node) {
    AnimClip clip;
    clip.name = name;
    checkKeys(node, {"length", "loop", "keys", "events"});
    clip.length = node["length"].getFloat(1);
    if (clip.length <= 0.01f) {
      node["length"].fail("a clip lasts more than 0.01 s");
      // A usable length lets the key and event checks below go on after the fault.
      clip.length = 1;
    }
    if (node.has("loop")) clip.loop = node["loop"].getBool();

    // The file lists joints under each time, while a track lists times under one joint, so the
    // maps regroup them. Keys at 0 and 0.5 that both turn "Head" become one track with times 0 and
    // 0.5. Tracks come out in order of joint name.
    std::map<std::string, AnimTrack> rot, pos;
    readKeys(node["keys"], clip, rot, pos);
    for (auto& [_, t] : rot) clip.rotations.push_back(std::move(t));
    for (auto& [_, t] : pos) clip.positions.push_back(std::move(t));

    AssetNode events = node["events"];
    if (events.exists() && !events.isArray()) events.fail("expected a list");
    for (std::size_t i = 0; i < events.size(); ++i) {
      AssetNode e = events[i];
      checkKeys(e, {"t", "call"});
      AnimEvent ev{e["t"].getFloat(), e["call"].getString()};
      if (ev.time < 0 || ev.time > clip.length) e["t"].fail("outside the clip");
      if (e["call"].isString() && ev.operation.empty()) e["call"].fail("names no operation");
      clip.events.push_back(std::move(ev));
    }
    // Stable, so events at the same time keep their order in the file.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    return clip;
  }

  void readKeys(AssetNode keys, const AnimClip& clip, std::map<std::string, AnimTrack>& rot,
                std::map<std::string, AnimTrack>& pos) {
    if (!keys.isArray()) {
      keys.fail(keys.exists() ? "expected a list" : "missing");
      return;
    }
    // Starts below zero so that a first key at 0 passes. Times must strictly rise because
    // sampleTrack divides by the distance between neighbours: after 0 and 0.4, a second 0.4 fails.
    float last = -1;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      AssetNode k = keys[i];
      checkKeys(k, {"t", "rot", "pos"});
      float t = k["t"].getFloat();
      if (t < 0 || t > clip.length) k["t"].fail("outside the clip");
      if (t <= last) k["t"].fail("keys go forward in time");
      last = t;
      addKeys(k["rot"], t, rot);
      addKeys(k["pos"], t, pos);
    }
  }

  // A joint left out of a key gets no entry there, so its track runs straight between the keys
  // that do name it. A track is created only along with a value, hence never empty.
  void addKeys(AssetNode joints, float t, std::map<std::string, AnimTrack>& tracks) {
    if (!joints.exists()) return;
    if (!joints.isObject()) {
      joints.fail("expected { joint: [x, y, z] }");
      return;
    }
    for (auto& j : joints.keys()) {
      AnimTrack& tr = tracks[j];
      tr.joint = jointIndex(j);
      tr.times.push_back(t);
      tr.values.push_back(joints[j].getVec3());
    }
  }

  // The joint list is shared by all clips of the machine and only appended to, so an index handed
  // out earlier stays right.
  int jointIndex(const std::string& name) {
    auto it = std::find(m_.joints.begin(), m_.joints.end(), name);
    if (it != m_.joints.end()) return static_cast<int>(it - m_.joints.begin());
    m_.joints.push_back(name);
    return static_cast<int>(m_.joints.size() - 1);
  }

  void readClips(AssetNode node) {
    if (!node.isObject()) {
      node.fail(node.exists() ? "expected an object" : "missing");
      return;
    }
    for (auto& name : node.keys()) m_.clips.push_back(readClip(name, node[name]));
  }

  void readStates(AssetNode node) {
    if (!node.isObject()) {
      node.fail(node.exists() ? "expected an object" : "missing");
      return;
    }
    for (auto& name : node.keys()) {
      AssetNode s = node[name];
      checkKeys(s, {"clip", "speed", "final", "onInterrupt"});
      AnimState st;
      st.name = name;
      std::string clip = s["clip"].getString();
      auto it = std::find_if(m_.clips.begin(), m_.clips.end(), [&](auto& c) { return c.name == clip; });
      if (it == m_.clips.end()) {
        if (s["clip"].isString()) s["clip"].fail("unknown clip '" + clip + "'");
      } else {
        st.clip = static_cast<int>(it - m_.clips.begin());
      }
      if (s.has("speed")) st.speed = s["speed"].getFloat(1);
      if (st.speed < 0) s["speed"].fail("a state plays forward");
      if (s.has("final")) st.final = s["final"].getBool();
      AssetNode calls = s["onInterrupt"];
      if (calls.exists() && !calls.isArray()) calls.fail("expected a list");
      for (std::size_t i = 0; i < calls.size(); ++i) st.onInterrupt.push_back(calls[i].getString());
      // Added even if its clip was unknown, so transitions that name this state don't raise a
      // second fault.
      m_.states.push_back(std::move(st));
    }
  }

  // Gives -1 for an unknown name; callers must skip it rather than index with it.
  int stateRef(AssetNode node) {
    std::string name = node.getString();
    int s = m_.findState(name);
    if (s < 0 && node.isString()) node.fail("unknown state '" + name + "'");
    return s;
  }

  // The first key found among bool, trigger and float picks the kind, and checkKeys then gets the
  // keys that belong to that kind alone. A float condition without "greater" is read as "less".
  AnimCondition readCondition(AssetNode c) {
    AnimCondition cond;
    auto param = [&](std::string_view key, AnimParamKind kind, const char* kindName) {
      AssetNode p = c[key];
      cond.param = p.getString();
      const AnimParam* decl = m_.findParam(cond.param);
      if (!p.isString()) return;
      if (!decl)
        p.fail("unknown parameter '" + cond.param + "'");
      else if (decl->kind != kind)
        p.fail("'" + cond.param + "' is not a " + kindName);
    };
    if (c.has("bool")) {
      checkKeys(c, {"bool", "is"});
      cond.kind = AnimCondition::Kind::BoolIs;
      param("bool", AnimParamKind::Bool, "bool");
      if (c.has("is")) cond.boolValue = c["is"].getBool(true);
    } else if (c.has("trigger")) {
      checkKeys(c, {"trigger"});
      cond.kind = AnimCondition::Kind::TriggerSet;
      param("trigger", AnimParamKind::Trigger, "trigger");
    } else if (c.has("float")) {
      param("float", AnimParamKind::Float, "float");
      if (c.has("greater")) {
        checkKeys(c, {"float", "greater"});
        cond.kind = AnimCondition::Kind::FloatGreater;
        cond.threshold = c["greater"].getFloat();
      } else {
        checkKeys(c, {"float", "less"});
        cond.kind = AnimCondition::Kind::FloatLess;
        cond.threshold = c["less"].getFloat();
      }
    } else {
      c.fail("expected a bool, trigger or float condition");
    }
    return cond;
  }

  void readTransitions(AssetNode node) {
    if (!node.exists()) return;
    if (!node.isArray()) {
      node.fail("expected a list");
      return;
    }
    for (std::size_t i = 0; i < node.size(); ++i) {
      AssetNode t = node[i];
      checkKeys(t, {"from", "to", "when", "exitTime", "blend", "toSelf"});
      AnimTransition tr;
      tr.to = stateRef(t["to"]);
      AssetNode when = t["when"];
      if (when.exists() && !when.isArray()) when.fail("expected a list");
      for (std::size_t c = 0; c < when.size(); ++c) tr.conditions.push_back(readCondition(when[c]));
      // A separate flag is needed because 0 is a valid exit time.
      if (t.has("exitTime")) {
        tr.hasExitTime = true;
        tr.exitTime = t["exitTime"].getFloat();
        if (tr.exitTime < 0) t["exitTime"].fail("a fraction of the clip, not below 0");
      }
      // A negative blend is raised to 0 without a fault.
      if (t.has("blend")) tr.blend = std::max(0.0f, t["blend"].getFloat());
      if (t.has("toSelf")) tr.toSelf = t["toSelf"].getBool();
      if (tr.conditions.empty() && !tr.hasExitTime) t.fail("needs a condition or an exit time");

      // One entry per source state; "from" names one state, a list of them, or "any state".
      AssetNode from = t["from"];
      std::vector<int> sources;
      bool any = false;
      if (from.isArray()) {
        for (std::size_t f = 0; f < from.size(); ++f) sources.push_back(stateRef(from[f]));
      } else if (from.isString() && from.getString() == kAnyState) {
        any = true;
      } else {
        sources.push_back(stateRef(from));
      }
      if (any && tr.hasExitTime) t["exitTime"].fail("an \"any state\" transition has no clip to time");
      // Skipped only here, after the other fields have been read, so their faults are reported
      // too.
      if (tr.to < 0) continue;
      if (any) {
        // The size before the push is the index the new transition will get.
        m_.anyStateTransitions.push_back(static_cast<int>(m_.transitions.size()));
        m_.transitions.push_back(tr);
        continue;
      }
      // Each source gets its own copy: from A and B to C gives two entries, differing only in
      // from. A state's list keeps the file's order.
      for (int s : sources) {
        if (s < 0) continue;
        tr.from = s;
        m_.states[s].transitions.push_back(static_cast<int>(m_.transitions.size()));
        m_.transitions.push_back(tr);
      }
    }
  }

  AnimMachine& m_;
};

// Parameters are names mapped to kinds, read apart from checkKeys (their keys are free names).
void readParamTable(AssetNode node, AnimMachine& m) {
  if (!node.exists()) return;
  if (!node.isObject()) {
    node.fail("expected { name: \"bool\" | \"trigger\" | \"float\" }");
    return;
  }
  for (auto& name : node.keys()) {
    AssetNode p = node[name];
    std::string kind = p.getString();
    AnimParam param{name, AnimParamKind::Bool};
    if (kind == "bool")
      param.kind = AnimParamKind::Bool;
    else if (kind == "trigger")
      param.kind = AnimParamKind::Trigger;
    else if (kind == "float")
      param.kind = AnimParamKind::Float;
    else if (p.isString())
      p.fail("unknown parameter kind '" + kind + "'");
    // Kept with the Bool kind even if the kind was unknown, so conditions don't also report the
    // name as undeclared.
    m.params.push_back(std::move(param));
  }
}

std::shared_ptr<AnimMachine> fromDoc(const std::shared_ptr<AssetDoc>& doc, std::string path) {
  auto m = std::make_shared<AnimMachine>();
  m->path = std::move(path);
  if (!doc) {
    // Assets has logged the missing or malformed file already.
    m->error = m->path + ": could not be read";
    return m;
  }
  AssetNode root = doc->root();
  if (root.isObject()) readParamTable(root["parameters"], *m);
  Reader(*m).read(root);
  if (doc->ok()) {
    m->ok = true;
    return m;
  }
  // One line for the whole file, however many faults it has.
  const auto& errs = doc->errors();
  std::string line = "animation machine " + errs[0];
  const std::string prefix = doc->file() + ": ";
  for (std::size_t i = 1; i < errs.size() && i < 4; ++i)
    line += "; " + (errs[i].starts_with(prefix) ? errs[i].substr(prefix.size()) : errs[i]);
  // With six faults, the first four are written out, followed by "and 2 more".
  if (errs.size() > 4) line += "; and " + std::to_string(errs.size() - 4) + " more";
  m->error = line;
  logError(line);
  return m;
}

}  // namespace

std::shared_ptr<const AnimMachine> loadAnimMachine(std::string_view path) {
  return fromDoc(Assets::load(path), std::string(path));
}

std::shared_ptr<const AnimMachine> parseAnimMachine(std::string_view text, std::string name) {
  // Copied first, because the name is moved into the parse call while fromDoc needs it as well.
  std::string path = name;
  return fromDoc(Assets::parse(text, std::move(name)), std::move(path));
}

// Needs at least one key and strictly rising times, as the reader enforces; a single key holds for
// the whole clip.
Vec3 sampleTrack(const AnimTrack& track, float time, const AnimClip& clip) {
  const auto& ts = track.times;
  const auto& vs = track.values;
  if (ts.size() == 1) return vs[0];
  const float first = ts.front(), last = ts.back();
  if (time >= first && time <= last) {
    // Finds the first key later than time. With keys at 0, 0.4 and 1, time 0.5 gives i = 2 and a =
    // 1, so f is 0.1 / 0.6, about 0.17. At exactly the last key there is no later one, hence the
    // check below.
    auto it = std::upper_bound(ts.begin(), ts.end(), time);
    std::size_t i = static_cast<std::size_t>(it - ts.begin());
    if (i >= ts.size()) return vs.back();
    std::size_t a = i - 1;
    float f = (time - ts[a]) / (ts[i] - ts[a]);
    return lerp(vs[a], vs[i], f);
  }
  if (!clip.loop) return time < first ? vs.front() : vs.back();
  // A looping clip runs on from its last key to its first, so the loop need not repeat a key.
  float gap = clip.length - last + first;
  // Keys that span the whole clip leave no gap, and dividing by it would fail.
  if (gap <= 1e-6f) return time < first ? vs.front() : vs.back();
  // Time before the first key counts as the end of the wrap. With length 1 and keys at 0.2 and 0.8
  // the gap is 0.4: time 0.9 is 0.1 into it, a quarter of the way, and time 0.1 is 0.3 into it,
  // three quarters.
  float since = time > last ? time - last : time + clip.length - last;
  return lerp(vs.back(), vs.front(), since / gap);
}

}  // namespace rumble
