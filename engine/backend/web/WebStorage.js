// The browser's lasting storage for the engine's writable folder (WebStorage.cpp): the folder
// is IndexedDB through emscripten's IDBFS, loaded once before the game starts and saved after
// each write that must last (Module.ftSaving is true while a save runs).
mergeInto(LibraryManager.library, {
  $FtStorage__deps: ['$FS', '$IDBFS'],
  $FtStorage: {
    saving: false,
    again: false,
    save: function () {
      if (FtStorage.saving) {
        // One save at a time: a write during a save is saved right after it.
        FtStorage.again = true;
        return;
      }
      FtStorage.saving = true;
      Module.ftSaving = true;
      FS.syncfs(false, function done(error) {
        if (error) console.error('Saving the writable folder to IndexedDB failed: ' + error);
        if (FtStorage.again) {
          FtStorage.again = false;
          FS.syncfs(false, done);
          return;
        }
        FtStorage.saving = false;
        Module.ftSaving = false;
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
    FS.syncfs(true, function (error) {
      Module['_ft_storage_loaded'](error ? 0 : 1);
    });
  },
  ft_storage_save__deps: ['$FtStorage'],
  ft_storage_save: function () {
    FtStorage.save();
  },
});
