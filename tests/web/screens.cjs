'use strict';
// What the page's browser tests share: the screens the page is played on and the measures they
// take of it there.

// Phones and tablets by touch, desktops by mouse and keys, each at its device pixels per CSS
// pixel; a small phone at 1x, where the picture is smaller than the frame (the area rule), and a
// phone of a fractional ratio. Each: its name, width, height, ratio and whether it is touched.
const SCREENS = [
  ['phone 360x640', 360, 640, 3, true], ['phone 640x360', 640, 360, 3, true],
  ['phone 568x320', 568, 320, 2, true], ['phone 844x390', 844, 390, 3, true],
  ['phone 390x844', 390, 844, 3, true], ['tablet 820x1180', 820, 1180, 2, true],
  ['tablet 1180x820', 1180, 820, 2, true], ['desktop 1366x768', 1366, 768, 1, false],
  ['desktop 1920x1080', 1920, 1080, 1, false], ['small phone 320x568 at 1x', 320, 568, 1, true],
  ['phone 915x412 at 2.625x', 915, 412, 2.625, true],
];
const FLIGHT_CONTROLS = ['turn-anticlockwise', 'turn-clockwise', 'fire', 'speed-down', 'speed-up'];
// The least a control may measure across and down on a touch screen: a fingertip's.
const FINGER = 48;

const meets = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

// Whether the heading went anticlockwise (+1), clockwise (-1) or held (0) over the trace rows:
// the angle (the column at angleAt) counts up clockwise (the Right arrow's way), modulo 256.
function turned(rows, angleAt) {
  if (rows.length < 2) return 0;
  const angle = (row) => Number(row.split(',')[angleAt]);
  const d = ((angle(rows[rows.length - 1]) - angle(rows[0])) % 256 + 256) % 256;
  return d === 0 ? 0 : d < 128 ? -1 : 1;
}

module.exports = {SCREENS, FLIGHT_CONTROLS, FINGER, meets, turned};
