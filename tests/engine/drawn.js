// What the test pages share: the game they start, of one frame's size, with
// the renderer named in the address ("renderer"), and what it drew, handed
// back: #result gets the page's result as JSON, and each picture drawn as
// RGBA bytes, top row first, in base64.
const params = new URLSearchParams(location.search);
const renderer = params.get("renderer") === "canvas" ? Phaser.CANVAS : Phaser.WEBGL;
const size = 128;
const out = document.getElementById("result");

function start_game(scene) {
    return new Phaser.Game({
        type: renderer,
        width: size,
        height: size,
        transparent: true,
        pixelArt: true,
        banner: false,
        audio: {noAudio: true},
        fps: {forceSetTimeOut: true},  // requestAnimationFrame stalls under a virtual time budget
        scene: scene,
    });
}

function finish(result) {
    out.textContent = JSON.stringify(result);
}

function pixels(game) {
    if (game.renderer.type === Phaser.CANVAS)
        return game.canvas.getContext("2d").getImageData(0, 0, size, size).data;
    const gl = game.renderer.gl;
    const raw = new Uint8Array(size * size * 4);
    gl.readPixels(0, 0, size, size, gl.RGBA, gl.UNSIGNED_BYTE, raw);
    const flipped = new Uint8Array(raw.length);  // WebGL reads bottom row first
    for (let y = 0; y < size; y++)
        flipped.set(raw.subarray((size - 1 - y) * size * 4, (size - y) * size * 4), y * size * 4);
    return flipped;
}

function base64(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i++)
        text += String.fromCharCode(bytes[i]);
    return btoa(text);
}
