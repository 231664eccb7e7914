// What the test pages share: the game they start, of the size in the
// address ("w" and "h", 128 x 128 unless given), with the renderer named
// there ("renderer"), and what it drew, handed back: #result gets the page's
// result as JSON, and each picture drawn as RGBA bytes, top row first, in
// base64.
const params = new URLSearchParams(location.search);
const renderer = params.get("renderer") === "canvas" ? Phaser.CANVAS : Phaser.WEBGL;
const width = Number(params.get("w")) || 128;
const height = Number(params.get("h")) || 128;
const out = document.getElementById("result");

function start_game(scene) {
    return new Phaser.Game({
        type: renderer,
        width: width,
        height: height,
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
        return game.canvas.getContext("2d").getImageData(0, 0, width, height).data;
    const gl = game.renderer.gl;
    const raw = new Uint8Array(width * height * 4);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, raw);
    const flipped = new Uint8Array(raw.length);  // WebGL reads bottom row first
    const row = width * 4;
    for (let y = 0; y < height; y++)
        flipped.set(raw.subarray((height - 1 - y) * row, (height - y) * row), y * row);
    return flipped;
}

function base64(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i++)
        text += String.fromCharCode(bytes[i]);
    return btoa(text);
}
