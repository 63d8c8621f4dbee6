// The browser's lasting storage for the engine's writable folder (WebStorage.cpp): the folder's
// files are records of IndexedDB (IDBFS's database and layout, so saves of earlier builds load),
// read once before the game starts and saved after each write that must last and, while a save
// failed, whenever the page is hidden (Module.ftSaving is true while a save runs). A save writes
// only the files this page wrote and deletes only the ones it removed since it last saved them,
// so two pages of the game never undo each other's files (the last whole write of a file wins); a
// file the engine set aside is saved under its new name and deleted under its old one. A
// record that cannot be a file of the folder is moved to a database of its own at the load, with
// one log line. A save that fails is reported to the engine's log; the next save writes whatever
// is still unsaved, so nothing waits for it.
mergeInto(LibraryManager.library, {
  $FtStorage__deps: ["$FS", "$IDBFS", "$PATH", "malloc", "free"],
  $FtStorage: {
    // A save with no answer by then counts as failed and no longer holds the next one back.
    kNoAnswerMs: 10000,
    // The largest file the game keeps, as the native store's and pictures' caps.
    kMaxRecordBytes: 16 * 1024 * 1024,
    kStore: "FILE_DATA",
    folder: null,
    saving: 0,
    again: false,
    saves: 0,
    // Writes of this page not yet in IndexedDB.
    unsaved: false,
    // `path` (a C string) made plain, or null when it is outside the writable folder.
    inFolder: function (path) {
      var normal = PATH.normalize(UTF8ToString(path));
      return normal.indexOf(FtStorage.folder + "/") === 0 ? normal : null;
    },
    // The paths this page wrote since they were last saved.
    written: {},
    // The paths this page removed since that was last saved.
    removed: {},
    // `path` counted as written by this page, and no longer as removed.
    markWritten: function (path) {
      FtStorage.written[path] = true;
      delete FtStorage.removed[path];
    },
    // `path` counted as removed by this page, and no longer as written.
    markRemoved: function (path) {
      FtStorage.removed[path] = true;
      delete FtStorage.written[path];
    },
    // Calls `visit` with the path below `path` of it and of everything under it: "" for itself,
    // "/NAME" and deeper for what a folder holds.
    eachUnder: function (path, visit, below) {
      below = below || "";
      visit(below);
      var stat;
      try {
        stat = FS.stat(path + below);
      } catch (e) {
        return;
      }
      if (!FS.isDir(stat.mode)) return;
      FS.readdir(path + below).forEach(function (name) {
        if (name !== "." && name !== "..") FtStorage.eachUnder(path, visit, below + "/" + name);
      });
    },
    withUtf8: function (text, call) {
      var size = lengthBytesUTF8(text) + 1;
      var bytes = _malloc(size);
      stringToUTF8(text, bytes, size);
      call(bytes);
      _free(bytes);
    },
    report: function (error) {
      var text = String((error && (error.message || error.name)) || error);
      FtStorage.withUtf8(text, Module["_ft_storage_failed"]);
    },
    // Opens database `name` as IDBFS lays it out; `done(error, db)`.
    open: function (name, done) {
      var request;
      try {
        request = indexedDB.open(name, IDBFS.DB_VERSION);
      } catch (e) {
        done(e);
        return;
      }
      request.onupgradeneeded = function () {
        var db = request.result;
        var store = db.objectStoreNames.contains(FtStorage.kStore)
          ? request.transaction.objectStore(FtStorage.kStore)
          : db.createObjectStore(FtStorage.kStore);
        if (!store.indexNames.contains("timestamp")) {
          store.createIndex("timestamp", "timestamp", { unique: false });
        }
      };
      request.onsuccess = function () {
        done(null, request.result);
      };
      request.onerror = function (event) {
        event.preventDefault();
        done(request.error || "IndexedDB cannot be opened");
      };
    },
    // Why `record` at `key` cannot be a file or folder of the writable folder, or null.
    damage: function (key, record) {
      if (typeof key !== "string" || key.indexOf(FtStorage.folder + "/") !== 0) {
        return "outside " + FtStorage.folder;
      }
      if (!record || typeof record !== "object") return "not a record";
      var time = record.timestamp;
      if (!(time instanceof Date) || !isFinite(time.getTime())) return "no time";
      if (typeof record.mode !== "number") return "no mode";
      if (FS.isDir(record.mode)) return null;
      if (!FS.isFile(record.mode)) return "neither a file nor a folder";
      var contents = record.contents;
      if (!ArrayBuffer.isView(contents) && !(contents instanceof ArrayBuffer)) return "no bytes";
      if (contents.byteLength > FtStorage.kMaxRecordBytes) return "too large";
      return null;
    },
    // Puts `record` into the writable folder; false when the folder cannot take it.
    place: function (path, record) {
      try {
        if (FS.isDir(record.mode)) {
          FS.mkdirTree(path);
        } else {
          FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
          var contents = record.contents;
          var bytes =
            contents instanceof ArrayBuffer
              ? new Uint8Array(contents)
              : new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength);
          FS.writeFile(path, bytes);
        }
        FS.utime(path, record.timestamp.getTime(), record.timestamp.getTime());
      } catch (e) {
        return false;
      }
      return true;
    },
    // Moves the records of `aside` ({key, record, why}) out of `db` into the database of set-aside
    // records, and logs them in one line. The removal is asked for at once, so that it comes
    // before any save of this page (IndexedDB runs writes to one store in the order asked).
    setAside: function (db, aside) {
      var line = aside
        .map(function (entry) {
          return String(entry.key).slice(0, 80) + " (" + entry.why + ")";
        })
        .join(", ");
      FtStorage.withUtf8(aside.length + ": " + line.slice(0, 400), Module["_ft_storage_set_aside"]);
      var removing = db.transaction([FtStorage.kStore], "readwrite");
      aside.forEach(function (entry) {
        removing.objectStore(FtStorage.kStore).delete(entry.key);
      });
      FtStorage.open(FtStorage.folder + " set aside", function (error, other) {
        if (error) return;
        var keeping = other.transaction([FtStorage.kStore], "readwrite");
        aside.forEach(function (entry) {
          try {
            keeping.objectStore(FtStorage.kStore).put(entry.record, String(entry.key));
          } catch (e) {
            // A record IndexedDB cannot take again is only dropped.
          }
        });
        keeping.oncomplete =
          keeping.onerror =
          keeping.onabort =
            function () {
              other.close();
            };
      });
    },
    // Reads every record into the writable folder; `done(ok)`.
    load: function (done) {
      FtStorage.open(FtStorage.folder, function (error, db) {
        if (error) {
          done(false);
          return;
        }
        FtStorage.db = db;
        var records = [];
        var reading;
        try {
          reading = db
            .transaction([FtStorage.kStore], "readonly")
            .objectStore(FtStorage.kStore)
            .openCursor();
        } catch (e) {
          done(false);
          return;
        }
        reading.onerror = function (event) {
          event.preventDefault();
          done(false);
        };
        reading.onsuccess = function () {
          var cursor = reading.result;
          if (cursor) {
            records.push({ key: cursor.key, record: cursor.value });
            cursor.continue();
            return;
          }
          var aside = [];
          records.forEach(function (entry) {
            var why = FtStorage.damage(entry.key, entry.record);
            if (!why && !FtStorage.place(entry.key, entry.record)) why = "not a file here";
            if (why) aside.push({ key: entry.key, record: entry.record, why: why });
          });
          if (aside.length) FtStorage.setAside(db, aside);
          done(true);
        };
      });
    },
    // The records of the files this page wrote since they were last saved, which are then no
    // longer counted as written.
    takeWritten: function () {
      var found = [];
      Object.keys(FtStorage.written).forEach(function (path) {
        var stat;
        try {
          stat = FS.stat(path);
        } catch (e) {
          return; // gone again (set aside)
        }
        if (!FS.isFile(stat.mode)) return;
        found.push({
          path: path,
          record: { timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) },
        });
      });
      FtStorage.written = {};
      return found;
    },
    // The paths this page removed since that was last saved, which are then no longer counted as
    // removed.
    takeRemoved: function () {
      var gone = Object.keys(FtStorage.removed);
      FtStorage.removed = {};
      return gone;
    },
    // Writes `found` and deletes `gone` in one transaction; `done(error)`.
    write: function (found, gone, done) {
      var writing;
      try {
        writing = FtStorage.db.transaction([FtStorage.kStore], "readwrite");
        var store = writing.objectStore(FtStorage.kStore);
        found.forEach(function (entry) {
          store.put(entry.record, entry.path);
        });
        gone.forEach(function (path) {
          store.delete(path);
        });
      } catch (e) {
        if (writing) writing.abort();
        done(e);
        return;
      }
      writing.oncomplete = function () {
        done(null);
      };
      writing.onabort = function () {
        done(writing.error || "IndexedDB aborted the write");
      };
    },
    save: function () {
      if (FtStorage.saving) {
        // One save at a time: a write during a save is saved right after it.
        FtStorage.again = true;
        return;
      }
      var save = (FtStorage.saving = ++FtStorage.saves);
      Module.ftSaving = true;
      FtStorage.unsaved = false;
      var found = [];
      var gone = [];
      var settle = function (error) {
        if (FtStorage.saving !== save) return; // given up on already
        clearTimeout(timer);
        if (error) {
          // Written again at the next save, unless written anew meanwhile.
          found.forEach(function (entry) {
            FtStorage.written[entry.path] = true;
          });
          gone.forEach(function (path) {
            if (!FtStorage.written[path]) FtStorage.removed[path] = true;
          });
          FtStorage.unsaved = true;
          FtStorage.report(error);
        }
        FtStorage.saving = 0;
        Module.ftSaving = false;
        if (FtStorage.again) {
          FtStorage.again = false;
          FtStorage.save();
        }
      };
      var timer = setTimeout(function () {
        settle("no answer from IndexedDB after " + FtStorage.kNoAnswerMs / 1000 + " s");
      }, FtStorage.kNoAnswerMs);
      if (!FtStorage.db) {
        settle("IndexedDB could not be opened");
        return;
      }
      found = FtStorage.takeWritten();
      gone = FtStorage.takeRemoved();
      if (found.length || gone.length) {
        FtStorage.write(found, gone, settle);
      } else {
        settle(null);
      }
    },
    // Asks the browser to keep the saved data under storage pressure and logs its answer.
    askToPersist: function () {
      if (!navigator.storage || !navigator.storage.persist) {
        Module["_ft_storage_persisted"](0);
        return;
      }
      navigator.storage.persist().then(
        function (granted) {
          Module["_ft_storage_persisted"](granted ? 1 : 0);
        },
        function () {
          Module["_ft_storage_persisted"](0);
        },
      );
    },
  },

  ft_storage_load__deps: ["$FtStorage"],
  ft_storage_load: function (folder) {
    var path = UTF8ToString(folder);
    try {
      FS.mkdirTree(path);
      // IDBFS's layout of the folder, also for whoever syncs it by hand.
      FS.mount(IDBFS, {}, path);
    } catch (e) {
      Module["_ft_storage_loaded"](0);
      return;
    }
    FtStorage.folder = path;
    // A tablet may end a hidden page without another word.
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "hidden" && FtStorage.unsaved) FtStorage.save();
    });
    FtStorage.askToPersist();
    FtStorage.load(function (ok) {
      Module["_ft_storage_loaded"](ok ? 1 : 0);
    });
  },
  ft_storage_written__deps: ["$FtStorage"],
  ft_storage_written: function (path) {
    var normal = FtStorage.inFolder(path);
    if (normal) FtStorage.markWritten(normal);
  },
  ft_storage_removed__deps: ["$FtStorage"],
  ft_storage_removed: function (path) {
    var normal = FtStorage.inFolder(path);
    if (normal) FtStorage.markRemoved(normal);
  },
  ft_storage_moved__deps: ["$FtStorage"],
  // A file (or a folder, with all it holds) moved from `from` to `to`: the next save deletes the
  // records of the old paths and writes the new ones.
  ft_storage_moved: function (from, to) {
    var source = FtStorage.inFolder(from);
    var target = FtStorage.inFolder(to);
    if (!source || !target) return;
    FtStorage.eachUnder(target, function (below) {
      FtStorage.markRemoved(source + below);
      FtStorage.markWritten(target + below);
    });
  },
  ft_storage_save__deps: ["$FtStorage"],
  ft_storage_save: function () {
    FtStorage.save();
  },
});
