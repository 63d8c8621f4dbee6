// The page's half of the launcher: the query as launcher options, the replay script and the
// asset packs fetched into the module's files, the trace, the scene and a replay's outputs kept
// for whoever drives the page (window.ftTrace, window.ftDump(), window.ftResult,
// window.ftFirstFrameAt: the first frame's time from navigation in ms).
(function () {
  "use strict";
  var query = new URLSearchParams(window.location.search);
  var args = [];
  var replay = query.get("replay");
  if (replay) {
    args.push("--headless", "--replay", "/replay/" + replay.split("/").pop());
    if (query.get("window")) args.push("--window", query.get("window"));
    if (query.get("quit-on-exit-dialog") !== null) args.push("--quit-on-exit-dialog");
  }
  if (replay || query.get("trace") !== null) args.push("--trace", "page");
  if (query.get("seed")) args.push("--seed", query.get("seed"));

  var loading = document.getElementById("loading");
  // A context lost before the module listens may still be given back.
  document.getElementById("canvas").addEventListener("webglcontextlost", function (event) {
    event.preventDefault();
  });
  window.ftTrace = [];
  window.ftResult = null;
  window.ftDump = function () { return JSON.parse(Module.UTF8ToString(Module._ft_dump())); };

  function fetchBytes(url) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ": HTTP " + response.status);
      return response.arrayBuffer();
    });
  }

  // The service worker keeps this build and the pictures of `pack`'s density for offline
  // starts; a replay plays a script, not the player's game, and keeps nothing.
  function keepOffline(pack) {
    if (!("serviceWorker" in navigator)) return;
    // The browser itself looks for a newer build when the page is opened.
    navigator.serviceWorker.register("service-worker.js?pictures=" + pack).catch(function (error) {
      console.error("offline: the service worker cannot be installed: " + error.message);
    });
  }

  window.Module = {
    canvas: document.getElementById("canvas"),
    arguments: args,
    ftTrace: window.ftTrace,
    preRun: [function () {
      if (!replay) return;
      // The module waits for the script before main() reads it.
      Module.addRunDependency("replay");
      fetchBytes(replay).then(function (bytes) {
        Module.FS.mkdirTree("/replay");
        Module.FS.writeFile("/replay/" + replay.split("/").pop(), new Uint8Array(bytes));
      }).catch(function (error) {
        console.error("replay: " + error.message);
      }).then(function () {
        Module.removeRunDependency("replay");
      });
    }],
    // The packs of `density`'s pictures and of everything else (named in the index by their
    // content), unpacked into /assets. A pack
    // that cannot be fetched leaves its files missing: the game shows placeholders and says so.
    ftFetchAssets: function (density) {
      var packs = ["common", density >= 2 ? "2x" : "1x"];
      fetch("assets.json").then(function (response) {
        if (!response.ok) throw new Error("assets.json: HTTP " + response.status);
        return response.json();
      }).then(function (index) {
        return Promise.all(packs.map(function (pack) {
          return fetchBytes(index.files[pack]).then(function (bytes) {
            index[pack].forEach(function (entry) {
              var path = "/assets/" + entry.path;
              Module.FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
              Module.FS.writeFile(path, new Uint8Array(bytes, entry.offset, entry.size));
            });
          });
        }));
      }).catch(function (error) {
        console.error("assets: " + error.message);
      }).then(function () {
        Module._ft_assets_ready();
        loading.classList.add("done");
        // The game's first frame is drawn in the animation frame this one follows.
        requestAnimationFrame(function () { window.ftFirstFrameAt = performance.now(); });
        if (!replay) keepOffline(packs[1]);
      });
    },
    ftFinished: function (status, error, folder) {
      var files = {};
      try {
        Module.FS.readdir(folder).forEach(function (name) {
          if (name === "." || name === "..") return;
          files[name] = Array.from(Module.FS.readFile(folder + "/" + name));
        });
      } catch (e) {
        // No outputs: the run ended before it wrote any.
      }
      window.ftResult = {status: status, error: error, trace: window.ftTrace, files: files};
      loading.classList.add("done");
    },
    // Offers the file at `path` to the share sheet where the browser can share such a file, else
    // as a download; both named after the time. False when it cannot be read.
    ftOfferPicture: function (path, mimeType) {
      var bytes;
      try {
        bytes = Module.FS.readFile(path);
      } catch (e) {
        return false;
      }
      var stamp = new Date().toISOString().replace(/[-:]/g, "").replace("T", "-").slice(0, 15);
      var name = "footprint-trails-" + stamp + ".png";
      var file = new File([bytes], name, {type: mimeType});
      if (navigator.canShare && navigator.share && navigator.canShare({files: [file]})) {
        // The sheet answers later; a grown-up who closes it has sent nothing, which is no fault.
        navigator.share({files: [file]}).catch(function (error) {
          console.log("share: " + error.name);
        });
        return true;
      }
      Module.ftDownload(bytes, name, mimeType);
      return true;
    },
    ftDownload: function (bytes, name, mimeType) {
      var link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([bytes], {type: mimeType}));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
    },
    // The game has ended and a tab cannot close itself: the picture at `path` covers the page,
    // and a tap on it starts the game again.
    ftShowPlayAgain: function (path) {
      var cover = document.createElement("div");
      cover.id = "play-again";
      cover.style.cssText = "position: fixed; inset: 0; display: flex; align-items: center; " +
        "justify-content: center; background: #7ec850; touch-action: none;";
      var picture = document.createElement("img");
      picture.style.cssText = "width: 40vmin; height: 40vmin;";
      try {
        picture.src = URL.createObjectURL(new Blob([Module.FS.readFile(path)], {type: "image/png"}));
      } catch (e) {
        console.error("play again: no picture at " + path);
      }
      cover.appendChild(picture);
      cover.addEventListener("click", function () { window.location.reload(); });
      document.body.appendChild(cover);
    },
    // While the game has no WebGL context, a picture over the canvas says it cannot draw; the
    // game goes on under it and takes touches.
    ftShowCannotDraw: function (on) {
      var cover = document.getElementById("cannot-draw");
      if (cover) cover.remove();
      if (!on) return;
      cover = document.createElement("div");
      cover.id = "cannot-draw";
      cover.setAttribute("role", "alert");
      cover.style.cssText = "position: fixed; inset: 0; display: flex; flex-direction: column; " +
        "align-items: center; justify-content: center; background: #7ec850; color: #5a3a1a; " +
        "font: bold 4vmin sans-serif; pointer-events: none;";
      cover.innerHTML = '<svg viewBox="0 0 100 100" style="width: 30vmin; height: 30vmin" ' +
        'aria-hidden="true"><rect x="15" y="25" width="70" height="50" rx="6" fill="#fff8e0" ' +
        'stroke="#5a3a1a" stroke-width="4"/><path d="M30 62 L45 45 L55 55 L70 38" fill="none" ' +
        'stroke="#5a3a1a" stroke-width="4"/><line x1="10" y1="90" x2="90" y2="10" ' +
        'stroke="#c0392b" stroke-width="8" stroke-linecap="round"/></svg>';
      var words = document.createElement("p");
      words.textContent = "The game cannot draw right now";
      cover.appendChild(words);
      document.body.appendChild(cover);
    },
    printErr: function (text) { console.error(text); },
  };
})();
