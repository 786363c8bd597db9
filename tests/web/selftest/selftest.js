// A 400x300 WebGL 1 canvas for the browser driver's self-test. It clears to black once, then
// draws only in answer to input: a 20x20 square (CSS pixels) centred where a mouse button is
// released or a touch ends, in the current colour; ArrowLeft picks the next colour. Every
// event it sees is kept in window.selftest.events, in canvas CSS pixels.
'use strict';

(() => {
  const HALF = 10;
  const PALETTE = [[255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 0]];
  const canvas = document.getElementById('canvas');
  const ratio = window.devicePixelRatio || 1;
  canvas.width = 400 * ratio;
  canvas.height = 300 * ratio;
  const state = { ready: false, events: [], squares: 0, colour: 0, wasm: 'pending' };
  window.selftest = state;

  const gl = canvas.getContext('webgl', { antialias: false, alpha: false,
                                          preserveDrawingBuffer: true });
  const compile = (type, source) => {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(shader));
    return shader;
  };
  const program = gl.createProgram();
  gl.attachShader(program, compile(gl.VERTEX_SHADER, `
    attribute vec2 position;  // device pixels from the top left
    uniform vec2 size;
    void main() {
      vec2 clip = position / size * 2.0 - 1.0;
      gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);
    }`));
  gl.attachShader(program, compile(gl.FRAGMENT_SHADER, `
    precision mediump float;
    uniform vec4 colour;
    void main() { gl_FragColor = colour; }`));
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  const position = gl.getAttribLocation(program, 'position');
  gl.enableVertexAttribArray(position);
  gl.vertexAttribPointer(position, 2, gl.FLOAT, false, 0, 0);
  gl.uniform2f(gl.getUniformLocation(program, 'size'), canvas.width, canvas.height);
  const colourAt = gl.getUniformLocation(program, 'colour');
  gl.viewport(0, 0, canvas.width, canvas.height);
  gl.clearColor(0, 0, 0, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);

  const square = (x, y) => {
    const [r, g, b] = PALETTE[state.colour];
    gl.uniform4f(colourAt, r / 255, g / 255, b / 255, 1);
    const x0 = (x - HALF) * ratio, x1 = (x + HALF) * ratio;
    const y0 = (y - HALF) * ratio, y1 = (y + HALF) * ratio;
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([x0, y0, x1, y0, x0, y1, x1, y1]),
                  gl.STREAM_DRAW);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    state.squares += 1;
  };

  const local = (point) => {
    const box = canvas.getBoundingClientRect();
    return { x: point.clientX - box.left, y: point.clientY - box.top };
  };
  for (const type of ['mousemove', 'mousedown', 'mouseup']) {
    canvas.addEventListener(type, (event) => {
      state.events.push({ type, ...local(event), button: event.button, buttons: event.buttons });
      if (type === 'mouseup') square(local(event).x, local(event).y);
    });
  }
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  for (const type of ['touchstart', 'touchmove', 'touchend']) {
    canvas.addEventListener(type, (event) => {
      event.preventDefault();  // no mouse events made up from the touch
      const at = local(event.changedTouches[0]);
      state.events.push({ type, ...at, touches: event.touches.length });
      if (type === 'touchend') square(at.x, at.y);
    }, { passive: false });
  }
  for (const type of ['keydown', 'keyup']) {
    window.addEventListener(type, (event) => {
      event.preventDefault();
      state.events.push({ type, key: event.key, code: event.code, keyCode: event.keyCode });
      if (type === 'keydown' && event.key === 'ArrowLeft') {
        state.colour = (state.colour + 1) % PALETTE.length;
      }
    });
  }

  // empty.wasm loads only when it is served as application/wasm.
  WebAssembly.instantiateStreaming(fetch('empty.wasm'))
    .then(() => { state.wasm = 'ok'; })
    .catch((error) => { state.wasm = String(error); console.error('empty.wasm:', error); })
    .finally(() => {
      state.ready = true;
      console.log('selftest: ready');
    });
})();
