// The browser's lasting storage for the engine's writable folder (WebStorage.cpp): the folder
// is IndexedDB through emscripten's IDBFS, loaded once before the game starts and saved after
// each write that must last and, while a save failed, whenever the page is hidden
// (Module.ftSaving is true while a save runs). A save that fails is reported to the engine's log; the next save writes whatever
// is still unsaved, so nothing waits for it.
mergeInto(LibraryManager.library, {
  $FtStorage__deps: ['$FS', '$IDBFS', 'malloc', 'free'],
  $FtStorage: {
    // IDBFS never answers when IndexedDB aborts its transaction (a full disk), so a save with
    // no answer by then counts as failed and no longer holds the next one back.
    kNoAnswerMs: 10000,
    saving: 0,
    again: false,
    saves: 0,
    // Writes of this page not yet in IndexedDB. Only they are saved when the page is hidden: a
    // save copies the whole folder, and another page of the game may have written since.
    unsaved: false,
    report: function (error) {
      var text = String((error && (error.message || error.name)) || error);
      var size = lengthBytesUTF8(text) + 1;
      var bytes = _malloc(size);
      stringToUTF8(text, bytes, size);
      Module['_ft_storage_failed'](bytes);
      _free(bytes);
    },
    save: function () {
      if (FtStorage.saving) {
        // One save at a time: a write during a save is saved right after it.
        FtStorage.again = true;
        return;
      }
      var save = FtStorage.saving = ++FtStorage.saves;
      Module.ftSaving = true;
      FtStorage.unsaved = false;
      var settle = function (error) {
        if (FtStorage.saving !== save) return;  // given up on already
        clearTimeout(timer);
        if (error) {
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
        settle('no answer from IndexedDB after ' + FtStorage.kNoAnswerMs / 1000 + ' s');
      }, FtStorage.kNoAnswerMs);
      FS.syncfs(false, settle);
    },
    // Asks the browser to keep the saved data under storage pressure and logs its answer.
    askToPersist: function () {
      if (!navigator.storage || !navigator.storage.persist) {
        Module['_ft_storage_persisted'](0);
        return;
      }
      navigator.storage.persist().then(function (granted) {
        Module['_ft_storage_persisted'](granted ? 1 : 0);
      }, function () {
        Module['_ft_storage_persisted'](0);
      });
    },
  },

  ft_storage_load__deps: ['$FtStorage'],
  ft_storage_load: function (folder) {
    var path = UTF8ToString(folder);
    try {
      FS.mkdirTree(path);
      FS.mount(IDBFS, {}, path);
    } catch (e) {
      Module['_ft_storage_loaded'](0);
      return;
    }
    // A tablet may end a hidden page without another word.
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden' && FtStorage.unsaved) FtStorage.save();
    });
    FtStorage.askToPersist();
    FS.syncfs(true, function (error) {
      Module['_ft_storage_loaded'](error ? 0 : 1);
    });
  },
  ft_storage_save__deps: ['$FtStorage'],
  ft_storage_save: function () {
    FtStorage.save();
  },
});
