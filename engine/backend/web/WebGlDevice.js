// The WebGL device's frame (WebGlDevice.cpp) in one call: the device writes a list of commands
// into the heap, and this issues them on the context emscripten made, by its objects' tables,
// rather than crossing into the module's GL layer once a call.
mergeInto(LibraryManager.library, {
  ft_gl_run__deps: ["$GL", "$webglGetUniformLocation"],
  ft_gl_run: function (commands, length, vertices) {
    var gl = GLctx;
    var at = commands >> 2;
    var end = at + length;
    // Opcodes and operands as WebGlDevice.cpp writes them.
    while (at < end) {
      switch (HEAP32[at]) {
        case 0: // output: framebuffer, width, height
          gl.bindFramebuffer(0x8d40, HEAP32[at + 1] ? GL.framebuffers[HEAP32[at + 1]] : null);
          gl.viewport(0, 0, HEAP32[at + 2], HEAP32[at + 3]);
          at += 4;
          break;
        case 1: // clear: red, green, blue, alpha, 0 to 255
          gl.clearColor(
            Math.fround(HEAP32[at + 1] / 255),
            Math.fround(HEAP32[at + 2] / 255),
            Math.fround(HEAP32[at + 3] / 255),
            Math.fround(HEAP32[at + 4] / 255),
          );
          gl.clear(0x4000);
          at += 5;
          break;
        case 2: // size uniform: location, width, height in pixels
          gl.uniform2f(webglGetUniformLocation(HEAP32[at + 1]), HEAP32[at + 2], HEAP32[at + 3]);
          at += 4;
          break;
        case 3: // upload: byte offset from the vertices, bytes
          gl.bufferData(0x8892, HEAPU8, 0x88e0, vertices + HEAP32[at + 1], HEAP32[at + 2]);
          at += 3;
          break;
        case 4: // texture
          gl.bindTexture(0x0de1, HEAP32[at + 1] ? GL.textures[HEAP32[at + 1]] : null);
          at += 2;
          break;
        case 5: // blend mode
          var mode = HEAP32[at + 1];
          if (mode === 0) {
            gl.blendFuncSeparate(0x0302, 0x0303, 1, 0x0303); // SRC_ALPHA, ONE_MINUS_SRC_ALPHA, ONE, ONE_MINUS_SRC_ALPHA
          } else if (mode === 1) {
            gl.blendFuncSeparate(0x0302, 1, 0, 1); // add: SRC_ALPHA, ONE, ZERO, ONE
          } else {
            gl.blendFuncSeparate(0, 0x0300, 0, 1); // multiply: ZERO, SRC_COLOR, ZERO, ONE
          }
          at += 2;
          break;
        default: // 6, triangles: first vertex, vertices
          gl.drawArrays(4, HEAP32[at + 1], HEAP32[at + 2]);
          at += 3;
          break;
      }
    }
  },
});
