// Web Audio for the engine's audio backend (WebAudio.cpp): every sound decoded once with
// decodeAudioData, the music on a gain of its own, the effects through one shared gain.
mergeInto(LibraryManager.library, {
  $FtAudio__deps: ["$FS", "malloc", "free"],
  $FtAudio: {
    context: null,
    musicGain: null,
    effectsGain: null,
    // Path -> Promise of an AudioBuffer (null when it does not decode); made by start(), as a
    // library object's members are written out as literals.
    sounds: null,
    // {path, loop, buffer, source, startedAt, offset, paused}; null when no music is set.
    music: null,
    // Id -> {buffer, loop, rate, source, startedAt, offset, paused, panner, gain, ended}.
    effects: null,
    nextId: 1,

    start: function () {
      FtAudio.sounds = new Map();
      FtAudio.effects = new Map();
      var Context = window.AudioContext || window.webkitAudioContext;
      FtAudio.context = new Context();
      FtAudio.musicGain = FtAudio.context.createGain();
      FtAudio.musicGain.connect(FtAudio.context.destination);
      FtAudio.effectsGain = FtAudio.context.createGain();
      FtAudio.effectsGain.connect(FtAudio.context.destination);
      // Browsers hold sound back until the player touches the page: the context may start
      // suspended and run only once resumed inside a gesture (a touch's end, a click, a key).
      // Until it runs the engine keeps what the game asks for; then it hears so, once. A
      // context the system suspends later comes back at the next gesture.
      var wake = function () {
        var state = FtAudio.context.state;
        if (state === "running" || state === "closed") return;
        FtAudio.context.resume().catch(function () {
          // Not a gesture the browser counts: the next one tries again.
        });
      };
      ["touchend", "pointerup", "mousedown", "keydown"].forEach(function (kind) {
        window.addEventListener(kind, wake, { capture: true, passive: true });
      });
      var unlocked = false;
      var hear = function () {
        if (unlocked || FtAudio.context.state !== "running") return;
        unlocked = true;
        Module["_ft_audio_unlocked"]();
      };
      FtAudio.context.addEventListener("statechange", hear);
      hear();
    },
    sound: function (path) {
      if (!FtAudio.sounds.has(path)) {
        var decoded;
        try {
          var bytes = FS.readFile(path);
          decoded = FtAudio.context.decodeAudioData(
            bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength),
          );
        } catch (e) {
          decoded = Promise.reject(e);
        }
        FtAudio.sounds.set(
          path,
          decoded.catch(function () {
            FtAudio.report(path);
            return null;
          }),
        );
      }
      return FtAudio.sounds.get(path);
    },
    // One log line through the engine naming a sound that does not decode.
    report: function (path) {
      var size = lengthBytesUTF8(path) + 1;
      var text = _malloc(size);
      stringToUTF8(path, text, size);
      Module["_ft_audio_undecodable"](text);
      _free(text);
    },
    // Where a playing sound is in its buffer, in seconds.
    position: function (sound) {
      var played = sound.offset + (FtAudio.context.currentTime - sound.startedAt) * sound.rate;
      return sound.loop ? played % sound.buffer.duration : Math.min(played, sound.buffer.duration);
    },
    // Starts `sound` from its offset into `output`; `ended` runs when a sound once through ends.
    begin: function (sound, output, ended) {
      var source = FtAudio.context.createBufferSource();
      source.buffer = sound.buffer;
      source.loop = sound.loop;
      source.playbackRate.value = sound.rate;
      source.connect(output);
      source.onended = function () {
        if (sound.source === source) ended();
      };
      sound.source = source;
      sound.startedAt = FtAudio.context.currentTime;
      source.start(0, sound.offset);
    },
    halt: function (sound) {
      if (!sound.source) return;
      var source = sound.source;
      sound.source = null;
      source.stop();
      source.disconnect();
    },
    // Music played once through stays at its end.
    musicEnded: function (music) {
      return function () {
        music.source = null;
        music.offset = music.buffer.duration;
      };
    },
    pause: function (sound) {
      if (!sound.source) return;
      sound.offset = FtAudio.position(sound);
      FtAudio.halt(sound);
    },
  },

  ft_audio_start__deps: ["$FtAudio"],
  ft_audio_start: function () {
    FtAudio.start();
  },
  ft_audio_preload__deps: ["$FtAudio"],
  ft_audio_preload: function (path) {
    FtAudio.sound(UTF8ToString(path));
  },
  ft_audio_play_music__deps: ["$FtAudio"],
  ft_audio_play_music: function (path, loop) {
    if (FtAudio.music) FtAudio.halt(FtAudio.music);
    var music = {
      path: UTF8ToString(path),
      loop: !!loop,
      rate: 1,
      buffer: null,
      source: null,
      startedAt: 0,
      offset: 0,
      paused: false,
    };
    FtAudio.music = music;
    FtAudio.sound(music.path).then(function (buffer) {
      if (FtAudio.music !== music || !buffer) return;
      music.buffer = buffer;
      if (!music.paused) FtAudio.begin(music, FtAudio.musicGain, FtAudio.musicEnded(music));
    });
  },
  ft_audio_stop_music__deps: ["$FtAudio"],
  ft_audio_stop_music: function () {
    if (FtAudio.music) FtAudio.halt(FtAudio.music);
    FtAudio.music = null;
  },
  ft_audio_pause_music__deps: ["$FtAudio"],
  ft_audio_pause_music: function () {
    var music = FtAudio.music;
    if (!music || music.paused) return;
    music.paused = true;
    if (music.buffer) FtAudio.pause(music);
  },
  ft_audio_resume_music__deps: ["$FtAudio"],
  ft_audio_resume_music: function () {
    var music = FtAudio.music;
    if (!music || !music.paused) return;
    music.paused = false;
    if (music.buffer && (music.loop || music.offset < music.buffer.duration)) {
      FtAudio.begin(music, FtAudio.musicGain, FtAudio.musicEnded(music));
    }
  },
  ft_audio_music_volume__deps: ["$FtAudio"],
  ft_audio_music_volume: function (volume) {
    FtAudio.musicGain.gain.value = volume;
  },
  ft_audio_play_effect__deps: ["$FtAudio"],
  ft_audio_play_effect: function (path, loop, pitch, pan, gain) {
    var id = FtAudio.nextId++;
    var effect = {
      loop: !!loop,
      rate: pitch > 0 ? pitch : 1,
      buffer: null,
      source: null,
      startedAt: 0,
      offset: 0,
      paused: false,
    };
    effect.gain = FtAudio.context.createGain();
    effect.gain.gain.value = gain;
    effect.gain.connect(FtAudio.effectsGain);
    effect.panner = FtAudio.context.createStereoPanner();
    effect.panner.pan.value = Math.max(-1, Math.min(1, pan));
    effect.panner.connect(effect.gain);
    FtAudio.effects.set(id, effect);
    var ended = function () {
      effect.source = null;
      effect.gain.disconnect();
      FtAudio.effects.delete(id);
    };
    effect.ended = ended;
    FtAudio.sound(UTF8ToString(path)).then(function (buffer) {
      if (!FtAudio.effects.has(id)) return;
      if (!buffer) return ended();
      effect.buffer = buffer;
      if (!effect.paused) FtAudio.begin(effect, effect.panner, ended);
    });
    return id;
  },
  ft_audio_pause_effects__deps: ["$FtAudio"],
  ft_audio_pause_effects: function () {
    FtAudio.effects.forEach(function (effect) {
      effect.paused = true;
      if (effect.buffer) FtAudio.pause(effect);
    });
  },
  ft_audio_resume_effects__deps: ["$FtAudio"],
  ft_audio_resume_effects: function () {
    FtAudio.effects.forEach(function (effect) {
      if (!effect.paused) return;
      effect.paused = false;
      if (effect.buffer) FtAudio.begin(effect, effect.panner, effect.ended);
    });
  },
  ft_audio_stop_effects__deps: ["$FtAudio"],
  ft_audio_stop_effects: function () {
    FtAudio.effects.forEach(function (effect) {
      FtAudio.halt(effect);
      effect.gain.disconnect();
    });
    FtAudio.effects.clear();
  },
  ft_audio_effects_volume__deps: ["$FtAudio"],
  ft_audio_effects_volume: function (volume) {
    FtAudio.effectsGain.gain.value = volume;
  },
});
