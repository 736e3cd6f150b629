// The browser build's tests: Debian's Chromium, headless, with a phone's landscape screen and touch,
// driven through puppeteer-core. Each test opens the page as a player would; the game's log arrives
// in the console, and the page's probe (rumble_probe) tells where buttons are so that they can be
// touched. Pictures of each step land in build/web-shots/.
//   node web/test/run.js [NAME...]   (names pick tests; none runs them all)
//   node web/test/run.js --bench     frame times of level 3, measured as `./rumble bench render` does
"use strict";
const { spawn, execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");

const root = path.resolve(__dirname, "..", "..");
const site = path.join(root, "build", "web");
const shots = path.join(root, "build", "web-shots");
// The phone's screen at one device pixel per CSS pixel: the software renderer draws a quarter of the
// pixels of a real phone's 2x, which keeps the run short on two cores. The journey checks drawing and
// touches at 3x on its way (where the canvas must follow the ratio and a touch must land right).
const PHONE = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true };
const PHONE_AGENT = "Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) " +
  "Chrome/120.0 Mobile Safari/537.36";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let current = null;  // the page of the test that runs: its game's clock paces the waits, and its picture is kept when it fails

function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn("python3", [path.join(root, "web", "serve.py"), site, "0"],
      { stdio: ["ignore", "pipe", "inherit"], env: { ...process.env, RUMBLE_WEB_QUIET: "1" } });
    server.stdout.on("data", (d) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(d));
      if (m) resolve({ server, base: m[0] });
    });
    server.on("exit", (code) => reject(new Error("the page server stopped (" + code + ")")));
  });
}

// One page on a phone, with its console kept.
async function openPhone(browser, url, { before } = {}) {
  const context = await browser.createBrowserContext();  // its own storage: a fresh player
  const page = await context.newPage();
  await page.emulate({ viewport: PHONE, userAgent: PHONE_AGENT });
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("[pageerror] " + e.message));
  if (before) await before(page);
  current = page;
  await page.goto(url, { waitUntil: "load" });
  return { context, page, lines };
}

async function probe(page, objectPath = "") {
  return page.evaluate((p) => {
    if (!window.Module || !Module.calledRun || !Module._rumble_probe) return { running: false };
    const ptr = Module.allocateUTF8(p);
    const out = JSON.parse(Module.UTF8ToString(Module._rumble_probe(ptr)));
    Module._free(ptr);
    return out;
  }, objectPath);
}

// Waits until fn() gives something. The limit is counted in the game's frames (60 to a second of
// `limitMs`) once the game runs: a slower machine draws fewer frames a second, not a different game, so
// the same limits hold on two cores and on fifteen. Before the game runs, and for a game that stops
// drawing for a minute, it is real time.
async function waitFor(what, fn, limitMs) {
  const started = Date.now();
  let firstFrame = null, lastFrame = -1, lastMove = Date.now(), state = {};
  for (;;) {
    const got = await fn();
    if (got) return got;
    state = current ? await probe(current).catch(() => ({})) : {};
    const now = Date.now();
    let over;
    if (typeof state.frame === "number") {
      if (firstFrame === null) firstFrame = state.frame;
      if (state.frame !== lastFrame) {
        lastFrame = state.frame;
        lastMove = now;
      }
      over = state.frame - firstFrame > (limitMs / 1000) * 60 || now - lastMove > 60000;
    } else {
      over = now - started > Math.max(limitMs, 60000);
    }
    if (over) throw new Error("timed out waiting for " + what + " (the game: " + JSON.stringify(state) + ")");
    await sleep(100);
  }
}

const waitShown = (page, p, timeoutMs = 30000) =>
  waitFor(p + " to be shown", async () => { const o = await probe(page, p); return o.found && o.shown ? o : null; },
    timeoutMs);
const waitScene = (page, scene, timeoutMs = 30000) =>
  waitFor("scene " + scene, async () => (await probe(page)).scene === scene, timeoutMs);

// The middle of a shown element, in the page's CSS pixels.
async function centre(page, objectPath) {
  const o = await waitShown(page, objectPath);
  if (!o.rect) throw new Error(objectPath + " has no place on the screen");
  const box = await page.evaluate(() => {
    const c = document.getElementById("canvas").getBoundingClientRect();
    return { left: c.left, top: c.top, scale: c.width / document.getElementById("canvas").width };
  });
  const [x, y, w, h] = o.rect;
  return { x: box.left + (x + w / 2) * box.scale, y: box.top + (y + h / 2) * box.scale };
}

// Touches the middle of a shown button.
async function touch(page, objectPath) {
  const p = await centre(page, objectPath);
  await page.touchscreen.tap(p.x, p.y);
}

async function shot(page, name) {
  fs.mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, name + ".png") });
}

function assert(cond, message) {
  if (!cond) throw new Error(message);
}

// Put in the page before it loads: keeps every state of the saved progress that IndexedDB commits, as
// the whole files it then holds (IndexedDB changes only when a transaction commits, so these are all
// the states a tab closed at any moment can leave behind). `window.failSaves = N` makes the next N
// writes of the progress file fail, as a full or broken browser storage would; what they would have
// left is kept in `window.refusedStates`, since a write that fails must not hide a half-made change.
function recordSaves() {
  window.saveStates = [];
  window.refusedStates = [];
  window.failSaves = 0;
  const held = {};  // path -> base64 contents, or null once removed
  const changes = new WeakMap();
  const isProgress = (key) => typeof key === "string" && /\/progress\.db(-journal|-wal)?$/.test(key);
  const base64 = (bytes) => {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  const note = (store, key, contents) => {
    const tx = store.transaction;
    let change = changes.get(tx);
    if (!change) {
      change = {};
      changes.set(tx, change);
      tx.addEventListener("complete", () => {
        Object.assign(held, change);
        window.saveStates.push({ ...held });
      });
    }
    change[key] = contents;
  };
  const put = IDBObjectStore.prototype.put, remove = IDBObjectStore.prototype.delete;
  IDBObjectStore.prototype.put = function (value, key) {
    if (!isProgress(key)) return put.apply(this, arguments);
    if (window.failSaves > 0) {
      window.failSaves--;
      window.refusedStates.push({ ...held, [key]: base64(new Uint8Array(value.contents)) });
      throw new DOMException("the browser's storage is full (made so by the test)", "QuotaExceededError");
    }
    const request = put.apply(this, arguments);
    note(this, key, base64(new Uint8Array(value.contents)));  // IndexedDB keeps a copy made now
    return request;
  };
  IDBObjectStore.prototype.delete = function (key) {
    const request = remove.apply(this, arguments);
    if (isProgress(key)) note(this, key, null);
    return request;
  };
}

// The progress table of each recorded state, read by SQLite (python3's, the same version) as the game
// reads it on the next visit: a journal left beside the file is rolled back first. A state that SQLite
// cannot read comes back as { error }.
function readSaves(states) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "rumble-saves-"));
  try {
    states.forEach((files, i) => {
      fs.mkdirSync(path.join(dir, String(i)));
      for (const [name, contents] of Object.entries(files))
        if (contents !== null) fs.writeFileSync(path.join(dir, String(i), path.basename(name)), Buffer.from(contents, "base64"));
    });
    const read = `
import json, os, sqlite3, sys
out = []
for i in range(int(sys.argv[2])):
    f = os.path.join(sys.argv[1], str(i), "progress.db")
    if not os.path.exists(f):
        out.append({})
        continue
    db = sqlite3.connect(f)
    try:
        out.append(dict(db.execute("SELECT key, value FROM progress")))
    except sqlite3.OperationalError as e:
        out.append({} if "no such table" in str(e) else {"error": str(e)})
    except sqlite3.DatabaseError as e:
        out.append({"error": str(e)})
    db.close()
print(json.dumps(out))`;
    return JSON.parse(execFileSync("python3", ["-c", read, dir, String(states.length)], { encoding: "utf8" }));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Every recorded state is either before or after one change the player sees as a whole: each of `parts`
// says on which side of the change a state's values fall for one part of it; all parts must agree.
function assertWhole(what, saves, parts) {
  const broken = saves.filter((v) => v.error);
  assert(broken.length === 0, what + ": SQLite cannot read a saved state: " + JSON.stringify(broken[0]));
  const half = saves.filter((v) => new Set(parts.map((p) => p(v))).size > 1);
  assert(half.length === 0, what + ": half applied in " + half.length + " of " + saves.length +
    " saved states, e.g. " + JSON.stringify(half[0]));
  console.log(`  ${what}: ${saves.length} states of the browser's storage (kept or refused), none half applied`);
}

// --- the tests --------------------------------------------------------------------------------------

const tests = {};

// The page's files, their weight, the manifest and its icons.
tests.page = async ({ base }) => {
  const sizes = JSON.parse(fs.readFileSync(path.join(site, "page-sizes.json"), "utf8"));
  let raw = 0, wire = 0;
  for (const name of ["rumble.wasm", "rumble.data", "rumble.js"]) {
    const r = await fetch(base + name, { headers: { "Accept-Encoding": "gzip" } });
    assert(r.ok, name + " is not served");
    const body = Buffer.from(await r.arrayBuffer());  // fetch unpacks it; the .gz beside it is what was sent
    raw += body.length;
    const gz = path.join(site, name + ".gz");
    wire += fs.existsSync(gz) ? fs.statSync(gz).size : body.length;
    assert(body.length === sizes[name], name + " is " + body.length + " bytes, the page expects " + sizes[name]);
  }
  console.log(`  page weight: wasm + data + js ${(raw / 1e6).toFixed(2)} MB, ${(wire / 1e6).toFixed(2)} MB compressed`);
  assert(raw < 10e6, "the page weighs " + raw + " bytes, more than 10 MB");
  assert(wire < 4e6, "the compressed page is " + wire + " bytes, more than 4 MB");
  const r = await fetch(base + "rumble.wasm");
  assert(r.headers.get("content-type") === "application/wasm", "wasm is served as " + r.headers.get("content-type"));
  const manifest = await (await fetch(base + "manifest.webmanifest")).json();
  assert(manifest.display === "fullscreen" && manifest.orientation === "landscape", "manifest: not a landscape game");
  for (const icon of manifest.icons) {
    const ir = await fetch(new URL(icon.src, base));
    assert(ir.ok, "icon " + icon.src + " is missing");
  }
  const outside = await fetch(base + "../README.md");
  assert(outside.status === 404, "the server hands out files outside the page");
};

// The loading page shows how far the download has got (here on a slow line), then gives way to the game.
tests.loading = async ({ browser, base }) => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({ viewport: PHONE, userAgent: PHONE_AGENT });
  current = page;
  await page.emulateNetworkConditions({ download: 1e6, upload: 1e6, latency: 40 });  // bytes a second
  await page.goto(base, { waitUntil: "load" });
  const midway = await waitFor("the bar to move", async () => {
    const st = await page.evaluate(() => ({ bar: parseFloat(document.getElementById("progress").style.width) || 0,
      text: document.getElementById("status").textContent, shown: !document.getElementById("loading").hidden }));
    return st.shown && st.bar >= 20 && st.bar <= 80 ? st : null;
  }, 60000);
  await shot(page, "01-loading");
  assert(/Loading the game… [0-9.]+ of [0-9.]+ MB/.test(midway.text), "the loading text reads '" + midway.text + "'");
  await page.emulateNetworkConditions(null);
  await waitFor("the loading page to go", () => page.evaluate(() => document.getElementById("loading").hidden), 60000);
  await context.close();
};

// A browser without WebGL 2 gets a clear message instead of a black screen.
tests["no-webgl2"] = async ({ browser, base }) => {
  const { context, page } = await openPhone(browser, base, {
    before: (p) => p.evaluateOnNewDocument(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === "webgl2" ? null : get.call(this, kind, ...rest);
      };
    }),
  });
  const text = await page.$eval("#message", (m) => (m.hidden ? "" : m.innerText));
  await shot(page, "00-no-webgl2");
  assert(/WebGL 2/.test(text), "no message about WebGL 2: '" + text + "'");
  await context.close();
};

// Level 1 with the bot, from the query string, to its complete screen.
tests["bot-level1"] = async ({ browser, base }) => {
  const { context, page, lines } = await openPhone(browser, base + "?level=1&fighter=0&bot=1&seed=7",
    { before: (p) => p.evaluateOnNewDocument(recordSaves) });
  await waitScene(page, "GamePlay", 60000);
  await sleep(3000);
  await shot(page, "10-bot-level1-briefing");
  await waitShown(page, "HUD/GameplayUI", 60000);
  await sleep(4000);
  await shot(page, "11-bot-level1-fight");
  await waitShown(page, "HUD/LevelComplete", 150000);
  await sleep(1500);
  await shot(page, "12-bot-level1-complete");
  // The completion (the next level and the level's prize) reached the browser's storage, and no state
  // of it ever held one without the other.
  const saves = readSaves(await page.evaluate(() => window.saveStates));
  const prize = JSON.parse(fs.readFileSync(path.join(root, "assets", "LevelDetails", "lvl1.json"), "utf8")).reward;
  const done = saves[saves.length - 1] || {};
  assert(done.currentLevel === 2 && prize > 0, "the completion was not saved: " + JSON.stringify(done));
  assertWhole("level 1's completion", saves, [(v) => (v.currentLevel || 1) >= 2,
    (v) => (v.TotalReward || 0) > done.TotalReward - prize]);
  assert(lines.some((l) => /\] I window: .*OpenGL ES 3\.0/.test(l)), "the game's log did not reach the console");
  assert(lines.some((l) => /bot: the fight is over/.test(l)), "the bot did not finish the fight");
  assert(!lines.some((l) => /\] E (cannot|the run ends)|\[pageerror\]|Aborted/.test(l)),
    "errors in the log:\n" + lines.filter((l) => /\] E |pageerror|Aborted/.test(l)).join("\n"));
  await context.close();
};

// The front end through touches: consent, the shop, a mission and a level, a fight, pause, restart;
// then the saved purchase is still there in a new tab.
tests.journey = async ({ browser, base }) => {
  // The scenario only fills the wallet and keeps the frames fixed (so game time does not depend on
  // how fast the software renderer draws); every step is a touch.
  const { context, page, lines } = await openPhone(browser, base + "?script=web_journey.rumble&seed=3", {
    // Links are kept, not followed: the tab they would open has nowhere to go from here.
    before: async (p) => {
      await p.evaluateOnNewDocument(() => {
        window.openedLinks = [];
        window.open = (url, target, features) => { window.openedLinks.push({ url, target, features }); return null; };
        // The orientations the page asks the browser to hold (a phone's browser may still say no).
        window.orientationLocks = [];
        const lock = ScreenOrientation.prototype.lock;
        ScreenOrientation.prototype.lock = function (o) { window.orientationLocks.push(o); return lock.call(this, o); };
      });
      await p.evaluateOnNewDocument(recordSaves);
    },
  });
  await waitShown(page, "ConsentForm/Panel/AcceptButton", 60000);
  await shot(page, "20-consent");
  // A phone's browser holds the sound until the first touch (headless Chromium does not): held here by
  // hand, the page's first touch must start it.
  await page.evaluate(() => Module.SDL2.audioContext.suspend());
  await touch(page, "ConsentForm/Panel/AcceptButton");
  // The first touch starts the sound and, on a phone, asks for full screen, then for landscape.
  await waitFor("the sound to start", () => page.evaluate(() => Module.SDL2.audioContext.state === "running"), 10000);
  await waitFor("full screen", () => page.evaluate(() => !!document.fullscreenElement), 10000);
  await waitFor("landscape to be asked for", () => page.evaluate(() => window.orientationLocks.includes("landscape")),
    10000);
  await waitFor("the consent form to go", async () => !(await probe(page, "ConsentForm")).found, 10000);

  await waitFor("the menu's loading overlay to go", async () =>
    (await probe(page, "MenuCanvas/LoadingPanel")).shown === false, 30000);
  await shot(page, "21-menu");
  // A link opens in a new tab, cut off from the game's page.
  await touch(page, "MenuCanvas/RateBtn");
  const link = await waitFor("the rating link", () => page.evaluate(() => window.openedLinks[0]), 10000);
  assert(/^https:\/\//.test(link.url) && link.target === "_blank" && /noopener/.test(link.features),
    "the link went out as " + JSON.stringify(link));
  // The canvas follows the window and the device pixel ratio: a phone turned to a smaller landscape at 3x,
  // where a touch given in CSS pixels must still find its button.
  await page.setViewport({ ...PHONE, width: 740, height: 360, deviceScaleFactor: 3 });
  await waitFor("the drawing size to follow", async () => {
    const sz = (await probe(page)).screen;
    return sz && sz[0] === 2220 && sz[1] === 1080;
  }, 15000);
  await shot(page, "21b-menu-resized");
  await touch(page, "MenuCanvas/PlayBtn");
  await waitShown(page, "MenuCanvas/PlayerSelection");
  await page.setViewport(PHONE);
  await waitFor("the drawing size to come back", async () =>
    (await probe(page)).screen[0] === PHONE.width * PHONE.deviceScaleFactor, 15000);
  await touch(page, "MenuCanvas/PlayerSelection/Carousel/RightBtn");
  await waitShown(page, "MenuCanvas/PlayerSelection/Carousel/2/BuyBtn");
  await shot(page, "22-shop");
  // The browser's storage refuses the purchase's first write: it must still get there, by itself (the
  // game writes nothing more for a while), and no saved state may hold the fighter without its price.
  await page.evaluate(() => { window.failSaves = 1; });
  await touch(page, "MenuCanvas/PlayerSelection/Carousel/2/BuyBtn");
  await waitShown(page, "MenuCanvas/PlayerSelection/Carousel/2/Select");
  const wallet = await probe(page, "MenuCanvas/WalletBox/Wallet");
  assert(wallet.text === "$ 100", "the wallet reads '" + wallet.text + "' after buying the second fighter");
  await waitFor("the purchase to reach the browser's storage", async () => {
    const states = await page.evaluate(() => window.failSaves === 0 && window.saveStates);
    const last = states && states.length ? readSaves([states[states.length - 1]])[0] : {};
    return last.P2 === 1;
  }, 10000);
  assert(lines.some((l) => /saved progress could not be written to the browser's storage/.test(l)),
    "the refused write was not reported");
  assertWhole("the purchase", readSaves(await page.evaluate(() => window.refusedStates.concat(window.saveStates))),
    [(v) => v.P2 === 1, (v) => v.TotalReward === 100]);
  await shot(page, "23-bought");
  await touch(page, "MenuCanvas/PlayerSelection/Carousel/2/Select");
  await waitShown(page, "MenuCanvas/MissionSelection/Mission1");
  await shot(page, "24-missions");
  await touch(page, "MenuCanvas/MissionSelection/Mission1");
  await waitShown(page, "MenuCanvas/LevelSelection/Page1/Row/Level1");
  await shot(page, "25-levels");
  await touch(page, "MenuCanvas/LevelSelection/Page1/Row/Level1");
  await waitScene(page, "LoadingScene");
  await shot(page, "26-loading");
  await waitScene(page, "GamePlay", 60000);
  await waitShown(page, "HUD/GameplayUI", 60000);
  await shot(page, "27-level");

  // A fight: the thumb pushes the stick up the street towards the two opponents, then punches; when
  // nothing lands it turns the fighter round with a short push the other way, as a player would.
  const stick = await centre(page, "HUD/TouchControls/Joystick");
  const push = async (dx, dy, ms) => {
    await page.touchscreen.touchStart(stick.x, stick.y);
    for (let i = 1; i <= 8; ++i) await page.touchscreen.touchMove(stick.x + (dx * i) / 8, stick.y + (dy * i) / 8);
    await sleep(ms);
    await page.touchscreen.touchEnd();
  };
  // The thumb steers towards the nearest opponent (the stick's up is the way the camera looks) in short
  // pushes, two punches after each, until one lands.
  const aim = async () => {
    const f = await probe(page);
    if (!f.player || !f.view || !f.opponents || f.opponents.length === 0) return [0, -1, 99];
    const near = f.opponents.map((o) => [o[0] - f.player[0], o[1] - f.player[1]])
      .sort((a, b) => Math.hypot(a[0], a[1]) - Math.hypot(b[0], b[1]))[0];
    const dist = Math.hypot(near[0], near[1]);
    const vl = Math.hypot(f.view[0], f.view[1]) || 1;
    const fw = [f.view[0] / vl, f.view[1] / vl], right = [-fw[1], fw[0]];
    const sx = (near[0] * right[0] + near[1] * right[1]) / dist, sy = (near[0] * fw[0] + near[1] * fw[1]) / dist;
    return [sx, -sy, dist];
  };
  let steps = 0;
  await waitFor("a punch to land", async () => {
    const [sx, sy, dist] = await aim();
    // Far off: walk up; close: a short nudge only turns the fighter to face the opponent.
    await push(sx * 60, sy * 60, dist > 1.6 ? 400 : 60);
    if (++steps === 3) await shot(page, "28-walking");
    if (dist < 3) {
      for (let i = 0; i < 2; ++i) {
        await touch(page, "HUD/TouchControls/PunchBtn");
        await sleep(300);
      }
    }
    return lines.some((l) => /PlayerWeapon has hit Enemy/.test(l));
  }, 90000);
  await shot(page, "29-fight");
  assert(lines.some((l) => /Punch button Pressed/.test(l)), "the punch button did not answer the touch");

  await touch(page, "HUD/GameplayUI/PauseBtn");
  await waitShown(page, "HUD/PauseScreen/Card/RestartBtn");
  await shot(page, "30-paused");
  await touch(page, "HUD/PauseScreen/Card/RestartBtn");
  await waitFor("the level to start again", async () =>
    lines.some((l) => /restart/i.test(l)) || (await probe(page, "HUD/PauseScreen")).shown === false, 30000);
  await waitShown(page, "HUD/InstructionPanel", 60000);
  await shot(page, "31-restarted");

  // Saved progress is written through: a new tab of the same browser (the first one closed) has the
  // fighter that was bought and the wallet as it was last saved. The fight may have banked an opponent's
  // reward on top of what the purchase left, so the wallet to expect is the saved one.
  const states = await page.evaluate(() => window.saveStates);
  const saved = readSaves([states[states.length - 1]])[0];
  assert(saved.P2 === 1, "the bought fighter is not in the last saved progress");
  assert(saved.TotalReward >= 100 && saved.TotalReward <= 120,
    "the last saved wallet is " + saved.TotalReward + ", not the purchase's 100 and level 1's two rewards at most");
  await page.close();
  const again = await context.newPage();
  current = again;
  await again.emulate({ viewport: PHONE, userAgent: PHONE_AGENT });
  await again.goto(base + "?seed=3", { waitUntil: "load" });
  await waitFor("the menu's loading overlay to go", async () =>
    (await probe(again, "MenuCanvas/LoadingPanel")).shown === false, 60000);
  const kept = await probe(again, "MenuCanvas/WalletBox/Wallet");
  await shot(again, "32-reopened");
  assert(kept.text === "$ " + saved.TotalReward,
    "after a new tab the wallet reads '" + kept.text + "', not the saved '$ " + saved.TotalReward + "'");
  assert(!(await probe(again, "ConsentForm")).found, "the consent answer was not kept");
  await context.close();
};

// The remote configuration and the install prompt's picture come through the browser's fetch under the
// desktop's caps: a picture over the size cap is refused with one warning, a good one is shown.
tests.remote = async ({ browser, base }) => {
  const http = require("http");
  const icon = fs.readFileSync(path.join(site, "icon-192.png"));
  const seen = [];
  const server = http.createServer((req, res) => {
    seen.push(req.url);
    const cors = { "Access-Control-Allow-Origin": "*" };
    const here = "http://127.0.0.1:" + server.address().port;
    if (req.url.startsWith("/config-")) {
      const picture = req.url === "/config-good.json" ? "/icon.png" : "/big.png";
      res.writeHead(200, { ...cors, "Content-Type": "application/json" });
      res.end(JSON.stringify({ icimage: here + picture, appbool1: true }));
    } else if (req.url === "/icon.png") {
      res.writeHead(200, { ...cors, "Content-Type": "image/png" });
      res.end(icon);
    } else if (req.url === "/big.png") {
      res.writeHead(200, { ...cors, "Content-Type": "image/png" });  // no length announced: counted as it comes
      const chunk = Buffer.alloc(64 * 1024, 7);
      let sent = 0;
      const more = () => {
        while (sent < 40 && res.write(chunk)) sent++;
        if (sent < 40) res.once("drain", more);
        else res.end();
      };
      more();
    } else {
      res.writeHead(404, cors);
      res.end();
    }
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const here = "http://127.0.0.1:" + server.address().port;
  try {
    for (const kind of ["good", "big"]) {
      // The first visit fetches the configuration; the menu of the next one asks for its picture.
      const url = base + "?config=" + encodeURIComponent(here + "/config-" + kind + ".json");
      const { context, page, lines } = await openPhone(browser, url);
      await waitFor("the configuration", () => lines.some((l) => /remote config: fetched/.test(l)), 60000);
      await page.goto(url, { waitUntil: "load" });
      const picture = here + (kind === "good" ? "/icon.png" : "/big.png");
      await waitFor("the picture's download", () => seen.includes(kind === "good" ? "/icon.png" : "/big.png"), 60000);
      const refusal = () => lines.find((l) => l.includes("picture download from '" + picture + "' failed"));
      if (kind === "good") {
        // The prompt shows it once the consent form is answered.
        await touch(page, "ConsentForm/Panel/AcceptButton");
        await sleep(2000);
        await shot(page, "40-install-prompt");
        assert(!refusal(), "the good picture was refused: " + refusal());
      } else {
        const refused = await waitFor("the big picture's refusal", refusal, 30000);
        assert(/larger than 1048576 bytes/.test(refused), "the big picture was refused for another reason: " + refused);
      }
      await context.close();
    }
    // An address from a link is not taken for the configuration.
    const { context, lines } = await openPhone(browser, base + "?config=" + encodeURIComponent("https://example.com/c.json"));
    await waitFor("the refusal", () => lines.some((l) => /configuration address .* ignored/.test(l)), 10000);
    await context.close();
  } finally {
    server.close();
  }
};

// --- the frame-time benchmark -------------------------------------------------------------------------

// Level 3 at 1280 x 720 (as the desktop's render benchmark draws it) with the bot fighting, at the
// automatic quality; once the briefing is over, FRAMES frames are timed from the start of the game's
// frame to the end of the GPU work it asked for.
async function bench(browser, base) {
  const FRAMES = Number(process.env.RUMBLE_BENCH_FRAMES || 600);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  current = page;
  await page.goto(base + "?level=3&fighter=0&bot=1&seed=1&script=bench_level3.rumble", { waitUntil: "load" });
  await waitShown(page, "HUD/GameplayUI", 120000);
  await sleep(500);
  await page.evaluate((n) => Module._rumble_time_frames(n), FRAMES);
  const times = await waitFor("the timed frames", async () => {
    const t = await page.evaluate(() => Module.UTF8ToString(Module._rumble_frame_times()));
    return t ? JSON.parse(t) : null;
  }, 600000);
  await shot(page, "bench-level3");
  times.sort((a, b) => a - b);
  const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  const renderer = (lines.find((l) => / I window: /.test(l)) || "").replace(/^.* I window: /, "");
  const quality = lines.some((l) => /automatic quality is low/.test(l)) ? "low (no shadows, half-size picture)" : "high";
  console.log(`web level 3, 1280 x 720, quality auto = ${quality}, on ${renderer}`);
  console.log(`  ${times.length} frames: median ${at(0.5).toFixed(2)} ms, 99th percentile ${at(0.99).toFixed(2)} ms`);
  await context.close();
}

// --- running them -----------------------------------------------------------------------------------

async function main() {
  const benchOnly = process.argv.includes("--bench");
  const wanted = process.argv.slice(2).filter((a) => a !== "--bench");
  const chosen = Object.keys(tests).filter((n) => wanted.length === 0 || wanted.includes(n));
  if (wanted.some((n) => !(n in tests))) {
    console.error("web tests: unknown test among " + wanted.join(", ") + " (there are " + Object.keys(tests).join(", ") + ")");
    process.exit(2);
  }
  // The scenarios are served beside the page, as `?script=NAME` wants them.
  for (const f of fs.readdirSync(__dirname).filter((f) => f.endsWith(".rumble")))
    fs.copyFileSync(path.join(__dirname, f), path.join(site, f));
  const { server, base } = await serve();
  const browser = await puppeteer.launch({
    executablePath: process.env.RUMBLE_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=user-gesture-required",
      "--disable-dev-shm-usage"],
  });
  if (benchOnly) {
    await bench(browser, base);
    await browser.close();
    server.kill();
    return;
  }
  let passed = 0, failed = 0;
  for (const name of chosen) {
    const started = Date.now();
    try {
      await tests[name]({ browser, base });
      passed++;
      console.log(`[ OK ] web ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (e) {
      if (current) await shot(current, "failed-" + name).catch(() => {});
      failed++;
      console.log(`[FAIL] web ${name} (${((Date.now() - started) / 1000).toFixed(1)} s): ${e.message}`);
    }
  }
  await browser.close();
  server.kill();
  console.log(`web: ${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error("web tests: " + e.stack);
  process.exit(1);
});
