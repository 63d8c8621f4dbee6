// The page's half of the launcher: the query as launcher options, the replay script and the
// asset packs fetched into the module's files, the trace, the scene and a replay's outputs kept
// for whoever drives the page (window.ftTrace, window.ftDump(), window.ftResult,
// window.ftFirstFrameAt: the first frame's time from navigation in ms).
(function () {
  "use strict";
  var query = new URLSearchParams(window.location.search);
  var args = [];
  var replay = offInstalledApp(query.get("replay"));
  // Why ?replay= cannot be played: a script comes only from this site, by a path.
  var refusal =
    replay && !sameSitePath(replay)
      ? "replay: " + replay.slice(0, 200) + " is not a path on this site"
      : null;
  if (replay) {
    args.push("--headless", "--replay", "/replay/" + replay.split("/").pop());
    if (query.get("window")) args.push("--window", query.get("window"));
    if (query.get("quit-on-exit-dialog") !== null) args.push("--quit-on-exit-dialog");
  }
  if (replay || query.get("trace") !== null) args.push("--trace", "page");
  if (query.get("seed")) args.push("--seed", query.get("seed"));

  /// `replay`, or null in the installed app when the page was not opened with it (reloaded or
  /// restored, as an app may relaunch at the address it had): a player's app plays the game.
  function offInstalledApp(replay) {
    var installed = ["standalone", "fullscreen", "minimal-ui"].some(function (mode) {
      return window.matchMedia("(display-mode: " + mode + ")").matches;
    });
    var navigation = performance.getEntriesByType("navigation")[0];
    if (!replay || !installed || (navigation && navigation.type === "navigate")) return replay;
    console.log("replay: off in the installed app unless it is opened with ?replay=");
    return null;
  }

  /// Whether `reference` is a path (no scheme, no host) that stays on this page's origin.
  function sameSitePath(reference) {
    if (/^[a-z][a-z0-9+.-]*:/i.test(reference) || /^[\/\\]{2}/.test(reference)) return false;
    if (reference.indexOf("\\") >= 0) return false;
    try {
      return new URL(reference, window.location.href).origin === window.location.origin;
    } catch (e) {
      return false;
    }
  }

  var loading = document.getElementById("loading");
  // A context lost before the module listens may still be given back.
  document.getElementById("canvas").addEventListener("webglcontextlost", function (event) {
    event.preventDefault();
  });
  window.ftTrace = [];
  window.ftResult = null;
  window.ftDump = function () {
    return JSON.parse(Module.UTF8ToString(Module._ft_dump()));
  };

  /// A meadow-green picture over the page, element `id`, with `svg` above `text`; `style` adds
  /// to the cover's own.
  function coverWith(id, svg, text, style) {
    var cover = document.createElement("div");
    cover.id = id;
    cover.setAttribute("role", "alert");
    cover.style.cssText =
      "position: fixed; inset: 0; display: flex; flex-direction: column; " +
      "align-items: center; justify-content: center; background: #7ec850; color: #5a3a1a; " +
      style;
    cover.innerHTML = svg;
    var words = document.createElement("p");
    words.textContent = text;
    cover.appendChild(words);
    document.body.appendChild(cover);
  }

  /// A picture over the page saying the game cannot start and why (`reason`, also a console
  /// line).
  function showProblem(reason) {
    console.error(reason);
    coverWith(
      "problem",
      '<svg viewBox="0 0 100 100" style="width: 24vmin; height: 24vmin" ' +
        'aria-hidden="true"><circle cx="50" cy="50" r="44" fill="#fff8e0" stroke="#5a3a1a" ' +
        'stroke-width="5"/><rect x="45" y="22" width="10" height="38" rx="4" fill="#c0392b"/>' +
        '<circle cx="50" cy="74" r="6" fill="#c0392b"/></svg>',
      "The game cannot start: " + reason,
      "font: bold 3vmin sans-serif; text-align: center;",
    );
    loading.classList.add("done");
  }

  /// A replay that cannot run: handed back as a bad option is, and the module never starts.
  function refuseReplay(reason) {
    window.ftResult = { status: 2, error: reason, trace: window.ftTrace, files: {} };
    showProblem(reason);
  }

  /// The bytes at `url`, read as they come and given up on past `maxBytes` (`tooLarge` is then
  /// the error's message).
  function fetchCapped(url, maxBytes, tooLarge) {
    var chunks = [];
    var size = 0;
    return fetch(url)
      .then(function (response) {
        if (!response.ok) throw new Error(url + ": HTTP " + response.status);
        var reader = response.body.getReader();
        var more = function () {
          return reader.read().then(function (part) {
            if (part.done) return chunks;
            size += part.value.length;
            if (size > maxBytes) {
              reader.cancel();
              throw new Error(tooLarge);
            }
            chunks.push(part.value);
            return more();
          });
        };
        return more();
      })
      .then(function () {
        var bytes = new Uint8Array(size);
        var at = 0;
        chunks.forEach(function (part) {
          bytes.set(part, at);
          at += part.length;
        });
        return bytes;
      });
  }

  function fetchBytes(url) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ": HTTP " + response.status);
      return response.arrayBuffer();
    });
  }

  // Whether the game takes roads from the address yet; before, one waits there for the start.
  var roadsReady = false;
  // A road's link opened while the game runs moves within the page (a popstate before the
  // hashchange): the game's Back, which hears popstate later, must not take it for Back.
  window.addEventListener("popstate", function (event) {
    if (!roadsReady || window.location.hash.indexOf("#road=") !== 0) return;
    event.stopImmediatePropagation();
    takeRoadFromAddress();
  });

  /// The road of the address's fragment (#road=…), for the grown-ups' corner; the fragment is
  /// cleared in place first, so a reload does not open it again and Back does not lead to it.
  function takeRoadFromAddress() {
    if (window.location.hash.indexOf("#road=") !== 0) return;
    var link = window.location.href.slice(0, Module._ft_road_link_max_bytes() + 1);
    history.replaceState(history.state, "", window.location.pathname + window.location.search);
    Module.ccall("ft_open_road_link", null, ["string"], [link]);
  }

  // The file picker's one input, made at its first use; a picker closed without a file leaves it
  // for the next time.
  var roadsFileInput = null;

  /// The file picker for a .footprints file; the chosen file's text goes to the game, cut past
  /// the largest such file (which the game then refuses).
  function chooseRoadsFile() {
    if (!roadsFileInput) {
      roadsFileInput = document.createElement("input");
      roadsFileInput.type = "file";
      roadsFileInput.accept = ".footprints";
      roadsFileInput.style.display = "none";
      roadsFileInput.addEventListener("change", function () {
        var file = roadsFileInput.files[0];
        // The same file chosen again is a change too.
        roadsFileInput.value = "";
        if (!file) return;
        file
          .slice(0, Module._ft_roads_file_max_bytes() + 1)
          .text()
          .then(
            function (text) {
              Module.ccall("ft_open_roads_file", null, ["string"], [text]);
            },
            function (error) {
              console.error("import: " + file.name + " cannot be read: " + error.message);
            },
          );
      });
      document.body.appendChild(roadsFileInput);
    }
    roadsFileInput.click();
  }

  /// "footprint-trails-YYYYMMDD-HHMMSS", the time now, for a file the grown-up keeps.
  function timedName() {
    var stamp = new Date().toISOString().replace(/[-:]/g, "").replace("T", "-").slice(0, 15);
    return "footprint-trails-" + stamp;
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
    preRun: [
      function () {
        if (!replay) return;
        // The module waits for the script before main() reads it; a refused one, for ever.
        Module.addRunDependency("replay");
        if (refusal) {
          refuseReplay(refusal);
          return;
        }
        var maxBytes = Module._ft_replay_max_bytes();
        var tooLarge = "replay: " + replay + " is larger than " + (maxBytes >> 20) + " MiB";
        fetchCapped(replay, maxBytes, tooLarge).then(
          function (bytes) {
            Module.FS.mkdirTree("/replay");
            Module.FS.writeFile("/replay/" + replay.split("/").pop(), bytes);
            Module.removeRunDependency("replay");
          },
          function (error) {
            if (error.message === tooLarge) {
              refuseReplay(tooLarge);
              return;
            }
            console.error("replay: " + error.message);
            Module.removeRunDependency("replay");
          },
        );
      },
    ],
    // The packs of `density`'s pictures and of everything else (named in the index by their
    // content), unpacked into /assets. A pack
    // that cannot be fetched leaves its files missing: the game shows placeholders and says so.
    ftFetchAssets: function (density) {
      var packs = ["common", density >= 2 ? "2x" : "1x"];
      fetch("assets.json")
        .then(function (response) {
          if (!response.ok) throw new Error("assets.json: HTTP " + response.status);
          return response.json();
        })
        .then(function (index) {
          return Promise.all(
            packs.map(function (pack) {
              return fetchBytes(index.files[pack]).then(function (bytes) {
                index[pack].forEach(function (entry) {
                  var path = "/assets/" + entry.path;
                  Module.FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
                  Module.FS.writeFile(path, new Uint8Array(bytes, entry.offset, entry.size));
                });
              });
            }),
          );
        })
        .catch(function (error) {
          console.error("assets: " + error.message);
        })
        .then(function () {
          // A road opened with the page waits in the corner before the game (or a replay) runs.
          takeRoadFromAddress();
          roadsReady = true;
          window.addEventListener("hashchange", takeRoadFromAddress);
          Module._ft_assets_ready();
          loading.classList.add("done");
          // The game's first frame is drawn in the animation frame this one follows.
          requestAnimationFrame(function () {
            window.ftFirstFrameAt = performance.now();
          });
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
      window.ftResult = { status: status, error: error, trace: window.ftTrace, files: files };
      loading.classList.add("done");
      // Bad options or a bad script: the page says so rather than stay black.
      if (status === 2) showProblem(error);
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
      var name = timedName() + ".png";
      var file = new File([bytes], name, { type: mimeType });
      if (navigator.canShare && navigator.share && navigator.canShare({ files: [file] })) {
        // The sheet answers later; a grown-up who closes it has sent nothing, which is no fault.
        navigator.share({ files: [file] }).catch(function (error) {
          console.log("share: " + error.name);
        });
        return true;
      }
      Module.ftDownload(bytes, name, mimeType);
      return true;
    },
    // A road's link to the share sheet where the browser has one, else to the clipboard. A sheet
    // the grown-up closes has sent nothing, which is no fault; one the browser refuses falls
    // back to the clipboard.
    ftShareLink: function (link) {
      var copy = function () {
        if (!navigator.clipboard || !navigator.clipboard.writeText) {
          console.log("share: this browser can neither share nor copy a link");
          return;
        }
        navigator.clipboard.writeText(link).then(
          function () {
            console.log("share: the road's link is copied");
          },
          function (error) {
            console.log("share: the road's link cannot be copied: " + error.name);
          },
        );
      };
      if (!navigator.share) {
        copy();
        return;
      }
      navigator.share({ url: link }).then(
        function () {
          console.log("share: the road's link is shared");
        },
        function (error) {
          console.log("share: " + error.name);
          if (error.name !== "AbortError") copy();
        },
      );
    },
    ftSaveRoadsFile: function (text) {
      var name = timedName() + ".footprints";
      Module.ftDownload(new TextEncoder().encode(text), name, "application/octet-stream");
    },
    ftChooseRoadsFile: chooseRoadsFile,
    ftDownload: function (bytes, name, mimeType) {
      var link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([bytes], { type: mimeType }));
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () {
        URL.revokeObjectURL(link.href);
      }, 10000);
    },
    // The game has ended and a tab cannot close itself: the picture at `path` covers the page,
    // and a tap on it starts the game again.
    ftShowPlayAgain: function (path) {
      var cover = document.createElement("div");
      cover.id = "play-again";
      cover.style.cssText =
        "position: fixed; inset: 0; display: flex; align-items: center; " +
        "justify-content: center; background: #7ec850; touch-action: none;";
      var picture = document.createElement("img");
      picture.style.cssText = "width: 40vmin; height: 40vmin;";
      try {
        picture.src = URL.createObjectURL(
          new Blob([Module.FS.readFile(path)], { type: "image/png" }),
        );
      } catch (e) {
        console.error("play again: no picture at " + path);
      }
      cover.appendChild(picture);
      // The click that ends the tap on yes lands on the cover too: only a tap begun on it counts.
      var pressed = false;
      cover.addEventListener("pointerdown", function () {
        pressed = true;
      });
      cover.addEventListener("click", function () {
        if (pressed) window.location.reload();
      });
      document.body.appendChild(cover);
    },
    // While the game has no WebGL context, a picture over the canvas says it cannot draw; the
    // game goes on under it and takes touches.
    ftShowCannotDraw: function (on) {
      var cover = document.getElementById("cannot-draw");
      if (cover) cover.remove();
      if (!on) return;
      coverWith(
        "cannot-draw",
        '<svg viewBox="0 0 100 100" style="width: 30vmin; height: 30vmin" ' +
          'aria-hidden="true"><rect x="15" y="25" width="70" height="50" rx="6" fill="#fff8e0" ' +
          'stroke="#5a3a1a" stroke-width="4"/><path d="M30 62 L45 45 L55 55 L70 38" fill="none" ' +
          'stroke="#5a3a1a" stroke-width="4"/><line x1="10" y1="90" x2="90" y2="10" ' +
          'stroke="#c0392b" stroke-width="8" stroke-linecap="round"/></svg>',
        "The game cannot draw right now",
        "font: bold 4vmin sans-serif; pointer-events: none;",
      );
    },
    // The module could not be fetched or started (a site copied without its .wasm): the
    // loading picture gives way to one saying so.
    onAbort: function (what) {
      showProblem("the game's module cannot start (" + String(what).slice(0, 200) + ")");
    },
    printErr: function (text) {
      console.error(text);
    },
  };
})();
