// Street Rumble's page: checks the browser, loads the game with a progress bar, keeps saved progress in
// the browser, hands the query string to the game as its command line, sends the game's log to the
// console, and on the first touch starts the sound and (on a phone) goes full screen in landscape.
(function () {
  "use strict";

  const SAVE_DIR = "/save";        // saved progress and settings, kept in the browser's IndexedDB
  const SCENARIO_DIR = "/scenario";
  const $ = (id) => document.getElementById(id);
  const log = (level, text) => {
    const line = "[page] " + level + " " + text;
    (level === "E" ? console.error : level === "W" ? console.warn : console.log)(line);
  };

  function showMessage(title, text, button) {
    $("loading").hidden = true;
    $("message-title").textContent = title;
    $("message-text").textContent = text;
    $("message-button").hidden = !button;
    $("message").hidden = false;
  }
  $("message-button").addEventListener("click", () => location.reload());

  function setProgress(fraction, text) {
    $("progress").style.width = Math.round(Math.min(1, Math.max(0, fraction)) * 100) + "%";
    if (text) $("status").textContent = text;
  }

  // --- what the browser must have --------------------------------------------------------------------
  if (typeof WebAssembly !== "object") {
    log("E", "WebAssembly is not available");
    showMessage("This browser cannot run the game", "Street Rumble needs WebAssembly. Please open it in a " +
      "current Chrome, Firefox, Safari or Edge.");
    return;
  }
  const probe = document.createElement("canvas").getContext("webgl2");
  if (!probe) {
    log("E", "WebGL 2 is not available");
    showMessage("WebGL 2 is missing", "Street Rumble draws its streets with WebGL 2, which this browser or " +
      "device does not offer (or has turned off). Please try a current Chrome, Firefox, Safari or Edge, " +
      "and check that hardware acceleration is on.");
    return;
  }
  const lose = probe.getExtension("WEBGL_lose_context");
  if (lose) lose.loseContext();

  // --- the command line from the query string ---------------------------------------------------------
  // Only the options that make sense for a page are taken; paths, files and addresses are not (the
  // scenario is a plain file name served beside the page).
  const isLoopback = (host) => host === "localhost" || host === "[::1]" || /^127\.\d+\.\d+\.\d+$/.test(host);
  const loopbackUrl = (text) => {
    try {
      const u = new URL(text);
      return (u.protocol === "http:" || u.protocol === "https:") && isLoopback(u.hostname);
    } catch (e) {
      return false;
    }
  };
  const query = new URLSearchParams(location.search);
  const args = [];
  const valued = { level: "--level", fighter: "--fighter", seed: "--seed", dt: "--dt", frames: "--frames" };
  let scenarioName = null;
  for (const [key, value] of query) {
    if (key in valued) {
      args.push(valued[key], value);  // the game checks the value and says what is wrong with it
    } else if (key === "bot") {
      if (value !== "0" && value !== "false") args.push("--bot");
    } else if (key === "config") {
      // The remote configuration decides what the game shows and links to: a link from outside may not
      // point it elsewhere. Only a page served from this machine takes an address on this machine
      // (local development and the browser tests).
      if (isLoopback(location.hostname) && loopbackUrl(value)) args.push("--config-url", value);
      else log("W", "the configuration address '" + value + "' is taken only from a page and an address on this machine; ignored");
    } else if (key === "script") {
      if (/^[A-Za-z0-9_-][A-Za-z0-9_.-]*$/.test(value)) scenarioName = value;
      else log("W", "the scenario '" + value + "' is not a plain file name beside the page; ignored");
    } else {
      log("W", "the query key '" + key + "' is not an option of the page; ignored");
    }
  }
  args.push("--data-dir", SAVE_DIR);
  if (scenarioName) args.push("--script", SCENARIO_DIR + "/" + scenarioName);

  // --- saved progress: the save folder lives in IndexedDB, written through after every change ----------
  // Each sync copies the files that changed, whole, in one IndexedDB transaction, and runs between the
  // game's frames, when SQLite has no transaction open: a tab closed at any moment leaves the saved
  // progress as it was after some frame, never half of a purchase or of a level's completion.
  let syncing = false, again = false, syncReady = false;
  let failing = false, retryDelay = 0, retryTimer = null;
  function persist() {
    if (!syncReady) return;
    if (syncing) { again = true; return; }
    if (retryTimer) { clearTimeout(retryTimer); retryTimer = null; }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) {
        // What failed is still in memory and the game will not write it again by itself (a purchase may
        // be the last write for minutes): try again soon, then less and less often, saying so once.
        retryDelay = Math.min(30000, retryDelay ? retryDelay * 2 : 1000);
        if (!failing) log("W", "saved progress could not be written to the browser's storage (" + err + "); trying again");
        failing = true;
        retryTimer = setTimeout(() => { retryTimer = null; persist(); }, retryDelay);
      } else if (failing) {
        failing = false;
        retryDelay = 0;
        log("I", "saved progress is written to the browser's storage again");
      }
      if (again) { again = false; persist(); }
    });
  }
  let persistQueued = false;
  function persistSoon() {
    // All the writes of one frame go out together, right after it.
    if (persistQueued) return;
    persistQueued = true;
    setTimeout(() => { persistQueued = false; persist(); }, 0);
  }
  const inSave = (path) => typeof path === "string" && (path === SAVE_DIR || path.startsWith(SAVE_DIR + "/"));
  function watchSaveFolder() {
    const write = FS.write, rename = FS.rename, unlink = FS.unlink, truncate = FS.ftruncate;
    FS.write = function (stream) {
      const n = write.apply(this, arguments);
      if (stream && inSave(stream.path)) persistSoon();
      return n;
    };
    FS.rename = function (from, to) {
      rename.apply(this, arguments);
      if (inSave(from) || inSave(to)) persistSoon();
    };
    FS.unlink = function (path) {
      unlink.apply(this, arguments);
      if (inSave(path)) persistSoon();
    };
    FS.ftruncate = function (fd) {
      truncate.apply(this, arguments);
      const stream = FS.getStream(fd);
      if (stream && inSave(stream.path)) persistSoon();
    };
  }
  function mountSaveFolder() {
    FS.mkdir(SAVE_DIR);
    FS.mount(FS.filesystems.IDBFS, {}, SAVE_DIR);
    Module.addRunDependency("saved-progress");
    FS.syncfs(true, (err) => {
      if (err) log("W", "saved progress could not be read from the browser's storage: " + err);
      syncReady = true;
      watchSaveFolder();
      Module.removeRunDependency("saved-progress");
    });
  }
  document.addEventListener("visibilitychange", () => { if (document.hidden) persist(); });
  window.addEventListener("pagehide", persist);

  // --- the first touch: sound, full screen, landscape -------------------------------------------------
  const isPhone = matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0;
  let firstTouchDone = false;
  function onFirstGesture() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === "suspended") ctx.resume().catch(() => {});
    if (firstTouchDone) return;
    firstTouchDone = true;
    if (!isPhone) return;
    const root = document.documentElement;
    const request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (request && !document.fullscreenElement) {
      Promise.resolve(request.call(root, { navigationUI: "hide" }))
        .then(() => screen.orientation && screen.orientation.lock ? screen.orientation.lock("landscape") : null)
        .catch((e) => log("I", "full screen or landscape was not granted: " + (e && e.message ? e.message : e)));
    }
  }
  for (const type of ["pointerup", "touchend", "keydown", "mousedown"])
    document.addEventListener(type, onFirstGesture, { capture: true, passive: true });

  // --- the game -------------------------------------------------------------------------------------
  const routeLine = (line) => {
    if (/^\[[0-9.]+\] E /.test(line)) console.error(line);
    else if (/^\[[0-9.]+\] W /.test(line)) console.warn(line);
    else console.log(line);
  };
  const Module = (window.Module = {
    canvas: $("canvas"),
    arguments: args,
    print: routeLine,
    printErr: routeLine,
    preRun: [mountSaveFolder],
    onRuntimeInitialized() {
      $("loading").hidden = true;
      $("canvas").focus();
    },
    onGameEnd(code) {
      window.rumbleExitCode = code;
      persist();
      log("I", "the game ended (exit code " + code + ")");
      showMessage("Thanks for playing", code === 0 ? "See you on the street." :
        "The game stopped (exit code " + code + "). The log is in the browser's console.", true);
    },
    onAbort(what) {
      window.rumbleExitCode = -1;
      log("E", "the game stopped: " + what);
      showMessage("The game stopped", "Something went wrong: " + what + ". Your saved progress is kept.", true);
    },
  });

  // Downloads one file with progress; resolves to an ArrayBuffer.
  async function download(name, expected, onBytes) {
    const response = await fetch(name, { cache: "no-cache" });
    if (!response.ok) throw new Error(name + ": HTTP " + response.status);
    if (!response.body) return response.arrayBuffer();
    const reader = response.body.getReader();
    const parts = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      onBytes(got);
    }
    const out = new Uint8Array(got);
    let at = 0;
    for (const p of parts) { out.set(p, at); at += p.length; }
    return out.buffer;
  }

  async function start() {
    const sizes = await fetch("page-sizes.json", { cache: "no-cache" }).then((r) => r.json()).catch(() => ({}));
    const want = { wasm: sizes["rumble.wasm"] || 0, data: sizes["rumble.data"] || 0 };
    const got = { wasm: 0, data: 0 };
    const total = want.wasm + want.data;
    const update = () => {
      const done = got.wasm + got.data;
      const mb = (n) => (n / 1048576).toFixed(1);
      setProgress(total ? done / total : 0, total ? "Loading the game… " + mb(done) + " of " + mb(total) + " MB"
                                                  : "Loading the game…");
    };
    update();
    const scenario = scenarioName ? fetch(scenarioName, { cache: "no-cache" }).then((r) => {
      if (!r.ok) throw new Error("the scenario " + scenarioName + " is not there (HTTP " + r.status + ")");
      return r.text();
    }) : Promise.resolve(null);
    const [wasm, data, scenarioText] = await Promise.all([
      download("rumble.wasm", want.wasm, (n) => { got.wasm = n; update(); }),
      download("rumble.data", want.data, (n) => { got.data = n; update(); }),
      scenario,
    ]);
    setProgress(1, "Starting…");
    Module.wasmBinary = wasm;
    Module.getPreloadedPackage = (name) => (name.endsWith("rumble.data") ? data : null);
    if (scenarioText !== null) {
      Module.preRun.push(() => {
        FS.mkdir(SCENARIO_DIR);
        FS.writeFile(SCENARIO_DIR + "/" + scenarioName, scenarioText);
      });
    }
    const script = document.createElement("script");
    script.src = "rumble.js";
    script.onerror = () => showMessage("The game could not be loaded", "rumble.js did not arrive. Please reload.", true);
    document.body.appendChild(script);
  }

  start().catch((e) => {
    log("E", "loading failed: " + (e && e.message ? e.message : e));
    showMessage("The game could not be loaded", String(e && e.message ? e.message : e) +
      ". Check the connection and reload.", true);
  });
})();
