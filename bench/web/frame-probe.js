// Put into the page before its scripts (page.evaluateOnNewDocument): between
// window.ftProbe.start() and stop(), the engine's animation frames alternate with the frames of
// a raw WebGL2 loop of our own that draws the very quads the engine submitted, on a canvas of
// its own. Every other engine frame is captured (its draws noted, not timed) for the raw loop.
// ftProbe.kinds names each animation frame's callback id ("engine", "captured" or "raw"), to
// be found in a trace's FireAnimationFrame events; ftProbe.frames holds each captured frame's
// draw calls and quads.
function installFrameProbe() {
  "use strict";
  const proto = WebGL2RenderingContext.prototype;
  const pixelsOf = new WeakMap();

  // Every picture's pixels as the engine uploads them, for the raw loop's own copy.
  const texImage2D = proto.texImage2D;
  proto.texImage2D = function (
    target,
    level,
    format,
    width,
    height,
    border,
    f,
    type,
    data,
    offset,
  ) {
    if (arguments.length >= 9 && data && ArrayBuffer.isView(data)) {
      const start = data.byteOffset + (offset || 0);
      pixelsOf.set(this.getParameter(this.TEXTURE_BINDING_2D), {
        width,
        height,
        bytes: new Uint8Array(data.buffer, start, width * height * 4).slice(),
      });
    }
    return texImage2D.apply(this, arguments);
  };

  // The shaders as the engine compiles them: the raw loop draws with the very same sources.
  const engineShaders = new Map();
  const shaderSource = proto.shaderSource;
  proto.shaderSource = function (shader, source) {
    engineShaders.set(this.getShaderParameter(shader, this.SHADER_TYPE), source);
    return shaderSource.apply(this, arguments);
  };

  // One engine frame's draws: each call's picture, blend and vertex bytes. The wrappers sit on
  // the context only while a frame is captured, so timed frames run the plain calls.
  function capture(gl) {
    // What the frame starts with, as the engine may set only what changes.
    const frame = {
      clear: gl.getParameter(gl.COLOR_CLEAR_VALUE),
      size: [gl.drawingBufferWidth, gl.drawingBufferHeight],
      draws: [],
      texture: gl.getParameter(gl.TEXTURE_BINDING_2D),
      blend: [gl.BLEND_SRC_RGB, gl.BLEND_DST_RGB, gl.BLEND_SRC_ALPHA, gl.BLEND_DST_ALPHA].map(
        (name) => gl.getParameter(name),
      ),
      bytes: null,
    };
    const spy = {
      bindTexture(target, texture) {
        frame.texture = texture;
      },
      blendFuncSeparate(...factors) {
        frame.blend = factors;
      },
      uniform2f(location, x, y) {
        frame.size = [x, y];
      },
      clearColor(...rgba) {
        frame.clear = rgba;
      },
      bufferData(target, data, usage, offset, length) {
        frame.bytes = new Uint8Array(data.buffer, data.byteOffset + (offset || 0), length).slice();
      },
      drawArrays(mode, first, count) {
        frame.draws.push({ texture: frame.texture, blend: frame.blend, bytes: frame.bytes, count });
      },
    };
    for (const [name, note] of Object.entries(spy)) {
      const plain = proto[name];
      gl[name] = function () {
        note.apply(null, arguments);
        return plain.apply(this, arguments);
      };
    }
    return {
      frame,
      stop() {
        for (const name of Object.keys(spy)) delete gl[name];
      },
    };
  }

  // The raw loop: one program, one buffer, the frame's vertices uploaded at once, then a draw
  // per run of one picture and blend.
  function rawLoop(width, height) {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    canvas.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;z-index:-1";
    document.body.appendChild(canvas);
    const gl = canvas.getContext("webgl2", { alpha: false, antialias: false, depth: false });
    const program = gl.createProgram();
    for (const kind of [gl.VERTEX_SHADER, gl.FRAGMENT_SHADER]) {
      const shader = gl.createShader(kind);
      shaderSource.call(gl, shader, engineShaders.get(kind));
      gl.compileShader(shader);
      gl.attachShader(program, shader);
    }
    ["a_position", "a_uv", "a_color"].forEach((name, i) => gl.bindAttribLocation(program, i, name));
    gl.linkProgram(program);
    gl.useProgram(program);
    const size = gl.getUniformLocation(program, "u_size");
    gl.bindVertexArray(gl.createVertexArray());
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 20, 0);
    gl.enableVertexAttribArray(1);
    gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 20, 8);
    gl.enableVertexAttribArray(2);
    gl.vertexAttribPointer(2, 4, gl.UNSIGNED_BYTE, true, 20, 16);
    gl.enable(gl.BLEND);
    gl.viewport(0, 0, width, height);
    const textures = new Map();
    const ownTexture = (engineTexture) => {
      if (!textures.has(engineTexture)) {
        const picture = pixelsOf.get(engineTexture);
        const texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, texture);
        gl.texImage2D(
          gl.TEXTURE_2D,
          0,
          gl.RGBA8,
          picture.width,
          picture.height,
          0,
          gl.RGBA,
          gl.UNSIGNED_BYTE,
          picture.bytes,
        );
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
        textures.set(engineTexture, texture);
      }
      return textures.get(engineTexture);
    };
    // A frame as the raw loop holds it: its own textures and every vertex in one array.
    const prepare = (frame) => {
      const all = new Uint8Array(frame.draws.reduce((sum, draw) => sum + draw.count * 20, 0));
      let first = 0;
      const draws = frame.draws.map((draw) => {
        all.set(draw.bytes.subarray(0, draw.count * 20), first * 20);
        const prepared = {
          texture: ownTexture(draw.texture),
          blend: draw.blend,
          first,
          count: draw.count,
        };
        first += draw.count;
        return prepared;
      });
      return { clear: frame.clear, size: frame.size, vertices: all, draws };
    };
    const draw = (frame) => {
      gl.clearColor(...frame.clear);
      gl.clear(gl.COLOR_BUFFER_BIT);
      gl.uniform2f(size, ...frame.size);
      gl.bufferData(gl.ARRAY_BUFFER, frame.vertices, gl.STREAM_DRAW);
      let texture = null;
      let blend = null;
      for (const d of frame.draws) {
        if (d.texture !== texture) gl.bindTexture(gl.TEXTURE_2D, (texture = d.texture));
        if (d.blend !== blend) gl.blendFuncSeparate(...(blend = d.blend));
        gl.drawArrays(gl.TRIANGLES, d.first, d.count);
      }
    };
    return { prepare, draw };
  }

  // A captured frame's draw calls, quads and the calls that repeat the picture and blend of
  // the call before.
  function summary(frame) {
    const repeats = frame.draws.filter(
      (d, i) =>
        i > 0 &&
        d.texture === frame.draws[i - 1].texture &&
        d.blend.join() === frame.draws[i - 1].blend.join(),
    ).length;
    const quads = frame.draws.reduce((sum, d) => sum + d.count / 6, 0);
    return { calls: frame.draws.length, quads, repeats };
  }

  const probe = { kinds: {}, frames: [] };
  window.ftProbe = probe;
  const requestFrame = window.requestAnimationFrame.bind(window);
  let measuring = false;
  let raw = null;
  let last = null;
  let nextIsCaptured = true;

  function engineFrame(callback, captured) {
    return (time) => {
      if (!captured) {
        callback(time);
        return;
      }
      const gl = document.getElementById("canvas").getContext("webgl2");
      const spy = capture(gl);
      callback(time);
      spy.stop();
      if (!raw) raw = rawLoop(gl.drawingBufferWidth, gl.drawingBufferHeight);
      if (spy.frame.draws.length > 0) {
        probe.frames.push(summary(spy.frame));
        last = raw.prepare(spy.frame);
      }
    };
  }

  // A raw frame of the last captured one, then the engine's frame in the animation frame after.
  function rawThen(callback) {
    return () => {
      if (last) raw.draw(last);
      const captured = nextIsCaptured;
      nextIsCaptured = !nextIsCaptured;
      probe.kinds[requestFrame(engineFrame(callback, captured))] = captured ? "captured" : "engine";
    };
  }

  window.requestAnimationFrame = function (callback) {
    if (!measuring) return requestFrame(callback);
    const id = requestFrame(rawThen(callback));
    probe.kinds[id] = last ? "raw" : "none";
    return id;
  };
  probe.start = () => {
    measuring = true;
  };
  probe.stop = () => {
    measuring = false;
  };
}

module.exports = { installFrameProbe };
