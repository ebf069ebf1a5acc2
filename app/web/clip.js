// A flight made a video clip in the page, as the desktop's `volantis --clip` makes it: the
// program replays the flight offscreen a picture at a time (app/web/PageClip.cpp), the browser's
// WebCodecs encode the pictures and the program (WebM) or npm's muxer (MP4, loaded only then)
// writes the file. The work runs in short slices between the page's own frames, so the game
// goes on meanwhile.
// Loaded only when a clip is made; the toolbar tells beforehand where WebCodecs is missing.
'use strict';
import {download, tell} from './files.js?build=@BUILD@';
import {answer, ask, ofThisBuild, page, program} from './page.js?build=@BUILD@';

const Width = 1280, Height = 960, FramesPerSecond = 50, FrameMicroseconds = 20000;
// As the desktop's: a key frame every 5 s, the file under 9.5 MB (made again lower if over).
const KeyFrameEvery = 5 * FramesPerSecond;
const MaxClipBytes = 9500000, Attempts = 3;
// The first picture's quantizer (VP9's 0 to 63, H.264's 0 to 51).
const FirstQuantizer = 4;
// The sound: 48 kHz stereo, four ticks of 240 frames a picture, Opus at 64 kbit/s.
const SoundRate = 48000, SoundFramesPerPicture = 960, SoundBitsPerSecond = 64000;
// How long one slice of the work may hold the page, in milliseconds.
const SliceMs = 12;

// The WebM is muxed by the program, as the desktop's (clip/WebmMuxer), which trims the sound to
// the pictures' length; the MP4 by npm's mp4-muxer, loaded only then.
export const formats = {
  webm: {codec: 'vp09.00.10.08', type: 'video/webm', extension: 'webm'},
  mp4: {codec: 'avc1.640028', muxer: 'mp4-muxer.js', type: 'video/mp4', extension: 'mp4'},
};

// Why the page cannot make a clip here, or '' where it can.
export function missing() {
  if (typeof VideoEncoder === 'undefined' || typeof VideoFrame === 'undefined' ||
      typeof AudioEncoder === 'undefined' || typeof AudioData === 'undefined')
    return 'this browser has no WebCodecs encoders, which a clip needs';
  return '';
}

function encoderConfig(format, bitrate) {
  const config = {codec: formats[format].codec, width: Width, height: Height, bitrate: bitrate,
                  bitrateMode: 'variable', framerate: FramesPerSecond};
  if (format === 'mp4') config.avc = {format: 'avc'};
  return config;
}

// Whether the browser encodes the format at the clip's size.
export async function supported(format) {
  if (missing()) return false;
  try {
    const answer = await VideoEncoder.isConfigSupported(encoderConfig(format, 1000000));
    return answer.supported === true;
  } catch (e) {
    return false;
  }
}

// Opus in packets of one picture's length.
const SoundConfig = {codec: 'opus', sampleRate: SoundRate, numberOfChannels: 2,
                     bitrate: SoundBitsPerSecond, opus: {frameDuration: FrameMicroseconds}};
// Opus' head as the sound encoder describes it with its first packet (its delay, the frames a
// player skips, at bytes 10 and 11), or the usual one where it describes none.
function opusHead(meta) {
  const d = meta && meta.decoderConfig && meta.decoderConfig.description;
  if (!d) return new Uint8Array([79, 112, 117, 115, 72, 101, 97, 100, 1, 2, 56, 1, 128, 187, 0, 0, 0, 0, 0]);
  return (ArrayBuffer.isView(d) ? new Uint8Array(d.buffer, d.byteOffset, d.byteLength) : new Uint8Array(d)).slice();
}
const preSkipOf = (head) => head[10] | head[11] << 8;

// The sound encoder's delay, learnt once from a packet of silence.
let knownDelay = null;
async function soundDelay() {
  if (knownDelay !== null) return knownDelay;
  let head = null;
  const probe = new AudioEncoder({output: function (chunk, meta) { head = head || opusHead(meta); },
                                  error: function () {}});
  probe.configure(SoundConfig);
  const silence = new AudioData({format: 's16', sampleRate: SoundRate, numberOfChannels: 2,
                                 numberOfFrames: SoundFramesPerPicture, timestamp: 0,
                                 data: new Int16Array(2 * SoundFramesPerPicture)});
  probe.encode(silence);
  silence.close();
  await probe.flush();
  probe.close();
  knownDelay = head ? preSkipOf(head) : 0;
  return knownDelay;
}

// An MP4 file (as mp4-muxer writes it: ftyp, moov, mdat) with an edit list on its sound track: the
// first `skip` frames at 48 kHz are not played and the track is as long as the clip. Players
// trim the start so; the end needs no trimming, as the sound fills its last packet exactly.
function withSoundEdit(file, skip, milliseconds) {
  const bytes = new Uint8Array(file).slice();
  const view = new DataView(bytes.buffer);
  const type = (at) => String.fromCharCode(...bytes.subarray(at + 4, at + 8));
  const inside = (box) => {
    const boxes = [];
    for (let at = box.at + box.skip, end = box.at + box.size; at + 8 <= end;) {
      const size = view.getUint32(at);
      if (size < 8 || at + size > end) throw new Error('the MP4 muxer wrote a box past its end');
      boxes.push({at, size, skip: 8, type: type(at)});
      at += size;
    }
    return boxes;
  };
  const find = (boxes, name) => {
    const box = boxes.find((b) => b.type === name);
    if (!box) throw new Error('the MP4 muxer wrote no ' + name);
    return box;
  };
  const top = inside({at: 0, size: bytes.length, skip: 0});
  const moov = find(top, 'moov'), mdat = find(top, 'mdat');
  const timescale = (box) => view.getUint32(box.at + (bytes[box.at + 8] === 1 ? 28 : 20));
  const media = (trak) => inside(find(inside(trak), 'mdia'));
  const traks = inside(moov).filter((b) => b.type === 'trak');
  const sound = traks.find((t) => type(find(media(t), 'hdlr').at + 12) === 'soun');
  if (!sound) throw new Error('the MP4 muxer wrote no sound track');
  const movieScale = timescale(find(inside(moov), 'mvhd'));
  const soundScale = timescale(find(media(sound), 'mdhd'));
  const tkhd = find(inside(sound), 'tkhd');
  const Edit = 36;
  // The samples' offsets move by the edit's bytes where the samples follow the header.
  if (mdat.at > moov.at) {
    for (const trak of traks) {
      for (const b of inside(find(inside(find(media(trak), 'minf')), 'stbl'))) {
        const count = b.type === 'stco' || b.type === 'co64' ? view.getUint32(b.at + 12) : 0;
        for (let i = 0; i < count; ++i) {
          if (b.type === 'stco') view.setUint32(b.at + 16 + 4 * i, view.getUint32(b.at + 16 + 4 * i) + Edit);
          else view.setBigUint64(b.at + 16 + 8 * i, view.getBigUint64(b.at + 16 + 8 * i) + BigInt(Edit));
        }
      }
    }
  }
  view.setUint32(moov.at, moov.size + Edit);
  view.setUint32(sound.at, sound.size + Edit);
  // edts holding elst (version 0, one entry: the clip's length, from `skip`, at rate 1).
  const edit = new DataView(new ArrayBuffer(Edit));
  const name = (at, text) => Array.from(text).forEach((c, i) => edit.setUint8(at + i, c.charCodeAt(0)));
  edit.setUint32(0, Edit);
  name(4, 'edts');
  edit.setUint32(8, Edit - 8);
  name(12, 'elst');
  edit.setUint32(20, 1);
  edit.setUint32(24, Math.round(milliseconds * movieScale / 1000));
  edit.setInt32(28, Math.round(skip * soundScale / SoundRate));
  edit.setUint32(32, 0x10000);
  const at = tkhd.at + tkhd.size;
  const out = new Uint8Array(bytes.length + Edit);
  out.set(bytes.subarray(0, at));
  out.set(new Uint8Array(edit.buffer), at);
  out.set(bytes.subarray(at), at + Edit);
  return out.buffer;
}

// The program's WebM muxer, fed as npm's muxers are: each packet is copied into the program's
// room for it and kept there; finalize() hands back the file's bytes.
function programWebm() {
  let failure = '', delay = -1, head = null, packetSamples = 0;
  const keep = function (track, chunk, milliseconds) {
    if (failure) return;
    const room = answer(ask('clip-room', String(chunk.byteLength)));
    if (!room.ok) {
      failure = room.text;
      return;
    }
    const at = Number(room.text);
    chunk.copyTo(program().HEAPU8.subarray(at, at + chunk.byteLength));
    const kept = ask('clip-block', track + '\n' + milliseconds + '\n' + (chunk.type === 'key' ? 1 : 0));
    if (kept !== 'ok') failure = answer(kept).text || 'the program kept no packet';
  };
  let soundPackets = 0;
  return {
    addVideoChunk: function (chunk) { keep('video', chunk, Math.round(chunk.timestamp / 1000)); },
    addAudioChunk: function (chunk, meta) {
      if (!head) {
        head = opusHead(meta);
        delay = preSkipOf(head);
        packetSamples = Math.round((chunk.duration || FrameMicroseconds) * SoundRate / 1e6);
      }
      // At the packets' own times, counted as the desktop's are.
      keep('audio', chunk, Math.round(soundPackets++ * packetSamples * 1000 / SoundRate));
    },
    finalize: function () {
      if (failure) throw new Error(failure);
      if (!head) throw new Error('the sound encoder gave nothing');
      const room = answer(ask('clip-room', String(head.length)));
      if (!room.ok) throw new Error(room.text);
      program().HEAPU8.set(head, Number(room.text));
      const made = answer(ask('clip-mux', delay + '\n' + packetSamples));
      if (!made.ok) throw new Error(made.text);
      const [address, bytes] = made.text.split('\n').map(Number);
      return program().HEAPU8.slice(address, address + bytes).buffer;
    },
  };
}

// A task after the page's waiting work (its frame, input), sooner than setTimeout's clamp.
const channel = new MessageChannel();
const waiting = [];
channel.port1.onmessage = function () { waiting.shift()(); };
function yieldToPage() {
  return new Promise(function (resolve) { waiting.push(resolve); channel.port2.postMessage(0); });
}

function cancelled() { return new DOMException('the clip was stopped', 'AbortError'); }

async function encodeOnce(flight, format, muxerModule, plan, bitrate, onProgress, signal) {
  let target = null;
  const muxer = format === 'mp4' ?
    new muxerModule.Muxer({target: target = new muxerModule.ArrayBufferTarget(),
      video: {codec: 'avc', width: Width, height: Height, frameRate: FramesPerSecond},
      audio: {codec: 'opus', sampleRate: SoundRate, numberOfChannels: 2},
      fastStart: 'in-memory', firstTimestampBehavior: 'offset'}) :
    programWebm();
  let failure = null;
  const encoder = new VideoEncoder({
    output: function (chunk, meta) { muxer.addVideoChunk(chunk, meta); },
    error: function (e) { failure = e; },
  });
  // The first picture nearly lossless, as the desktop's (a still of the clip is often its
  // first): at a fixed small quantizer, then the encoder set anew to the aimed rate, which makes
  // the second picture a key frame too.
  const firstConfig = Object.assign(encoderConfig(format, bitrate), {bitrateMode: 'quantizer'});
  const firstAlone = (await VideoEncoder.isConfigSupported(firstConfig)).supported === true;
  encoder.configure(firstAlone ? firstConfig : encoderConfig(format, bitrate));
  // The WebM drops the last packet's padding (DiscardPadding); most MP4 players trim only a
  // track's start, so there the sound begins with as much silence as makes it and the encoder's
  // delay fill whole packets, and the head and an edit list skip both.
  const delay = format === 'mp4' ? await soundDelay() : 0;
  const primer = format === 'mp4' ? (SoundFramesPerPicture - delay % SoundFramesPerPicture) % SoundFramesPerPicture : 0;
  const soundEncoder = new AudioEncoder({
    output: function (chunk, meta) {
      if (primer && meta && meta.decoderConfig) {
        const head = opusHead(meta);
        head.set([(preSkipOf(head) + primer) & 255, (preSkipOf(head) + primer) >> 8], 10);
        meta = Object.assign({}, meta, {decoderConfig: Object.assign({}, meta.decoderConfig, {description: head})});
      }
      muxer.addAudioChunk(chunk, meta);
    },
    error: function (e) { failure = e; },
  });
  soundEncoder.configure(SoundConfig);
  // The sound as long as the pictures: the stretch's own, then silence to the last one's end.
  let soundFrames = 0;
  const soundTotal = plan.frames * SoundFramesPerPicture;
  const encodeSound = function (samples, frames, at) {
    const data = new AudioData({format: 's16', sampleRate: SoundRate, numberOfChannels: 2,
                                numberOfFrames: frames, timestamp: at * 1e6 / SoundRate,
                                data: samples.slice(0, frames * 2)});
    soundEncoder.encode(data);
    data.close();
  };
  if (primer) encodeSound(new Int16Array(2 * primer), primer, 0);
  const addSound = function (samples) {
    const frames = Math.min(samples.length / 2, soundTotal - soundFrames);
    if (frames <= 0) return;
    encodeSound(samples, frames, primer + soundFrames);
    soundFrames += frames;
  };
  const heapSound = function (address, samples) {
    addSound(new Int16Array(program().HEAPU8.buffer, Number(address), Number(samples)));
  };
  const started = answer(ask('clip-start', flight));
  if (!started.ok) {
    encoder.close();
    soundEncoder.close();
    throw new Error(started.text);
  }
  try {
    let sliceStart = performance.now();
    for (;;) {
      if (signal.aborted) throw cancelled();
      if (failure) throw failure;
      const step = ask('clip-step', '').split('\n');
      if (step[0] === 'done') {
        heapSound(step[1], step[2]);
        break;
      }
      if (step[0] === 'failed') throw new Error(step[1] || 'the clip failed');
      if (step[0] === 'picture') {
        const index = Number(step[1]), address = Number(step[2]), bytes = Number(step[3]);
        const frame = new VideoFrame(program().HEAPU8.subarray(address, address + bytes), {
          format: 'I420', codedWidth: Width, codedHeight: Height,
          timestamp: index * FrameMicroseconds, duration: FrameMicroseconds,
          colorSpace: {primaries: 'smpte170m', transfer: 'smpte170m', matrix: 'smpte170m',
                       fullRange: false}});
        if (index === 0 && firstAlone) {
          encoder.encode(frame, {keyFrame: true, vp9: {quantizer: FirstQuantizer},
                                 avc: {quantizer: FirstQuantizer}});
          frame.close();
          await encoder.flush();
          encoder.configure(encoderConfig(format, bitrate));
        } else {
          encoder.encode(frame, {keyFrame: index % KeyFrameEvery === 0});
          frame.close();
        }
        heapSound(step[4], step[5]);
        onProgress(index + 1, plan.frames);
      }
      // The encoder works on its own threads: let it catch up rather than queue every picture.
      while (encoder.encodeQueueSize > 4 && !failure && !signal.aborted)
        await new Promise(function (resolve) { setTimeout(resolve, 2); });
      if (performance.now() - sliceStart > SliceMs) {
        await yieldToPage();
        sliceStart = performance.now();
      }
    }
    addSound(new Int16Array(2 * (soundTotal - soundFrames)));
    await Promise.all([encoder.flush(), soundEncoder.flush()]);
    if (failure) throw failure;
    const file = muxer.finalize();
    return target ? withSoundEdit(target.buffer, delay + primer, plan.frames * FrameMicroseconds / 1000) : file;
  } finally {
    ask('clip-stop', '');
    if (encoder.state !== 'closed') encoder.close();
    if (soundEncoder.state !== 'closed') soundEncoder.close();
  }
}

// The clip of the flight the program is asked for with `flight` (clip-start's text), in the
// format (webm or mp4): {blob, name, frames, bytes, bitrate, milliseconds}. onProgress(done,
// total) after each picture; an aborted signal stops the work (an AbortError, nothing made).
export async function makeClip(flight, format, onProgress, signal) {
  const why = missing();
  if (why) throw new Error(why);
  const begun = performance.now();
  const planned = answer(ask('clip-start', flight));
  ask('clip-stop', '');
  if (!planned.ok) throw new Error(planned.text);
  const [frames, bitrate] = planned.text.split('\n').map(Number);
  const plan = {frames: frames};
  const muxerModule = formats[format].muxer ? await import(ofThisBuild('./' + formats[format].muxer)) : null;
  let rate = bitrate;
  for (let attempt = 1; ; ++attempt) {
    const bytes = await encodeOnce(flight, format, muxerModule, plan, rate, onProgress, signal);
    if (bytes.byteLength <= MaxClipBytes) {
      const name = 'volantis-clip.' + formats[format].extension;
      return {blob: new Blob([bytes], {type: formats[format].type}), name: name, frames: frames,
              bytes: bytes.byteLength, bitrate: rate, milliseconds: performance.now() - begun};
    }
    if (attempt === Attempts)
      throw new Error('the clip came out larger than it may be, ' + bytes.byteLength + ' bytes');
    // The rate control overshot: aim lower by as much, with a margin.
    rate = Math.floor(rate * 0.92 * MaxClipBytes / bytes.byteLength);
  }
}

// What the flight to clip is, for clip-start: the flight so far (what the page flew and what
// it showed), and the flight it was showing, if any, of which the program takes the longer;
// stretch, if given, its first and last tick ({from, to}), else the whole flight.
function flightToClip(stretch) {
  const m = program();
  if (!m.FS.analyzePath('/clip').exists) m.FS.mkdir('/clip');
  m.FS.writeFile('/clip/flown.input', page.recording());
  const lines = ['/clip/flown.input', 'script', stretch ? String(stretch.from) : '',
                 stretch ? String(stretch.to) : ''];
  if (m.FS.analyzePath('/input/watched.input').exists) lines.push('/input/watched.input', 'script');
  // (A link refused at the start was not shown: the page flew without it.)
  else if (page.linkPlayed) lines.push('/link/flight.link', 'link');
  return lines.join('\n');
}

// The choice of format where the browser encodes both, a box of two buttons a finger can hit
// by the button that opened it, where it covers no other control and not the picture's middle
// (the nearest such spot); a tap elsewhere, Escape, the button again or a new size closes it.
const ChoiceMargin = 4;
let choice = null;
const rectOf = (e) => { const r = e.getBoundingClientRect(); return {x: r.left, y: r.top, w: r.width, h: r.height}; };
const meets = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

function closeChoice(refocus) {
  if (!choice) return;
  const {box, opener, listeners} = choice;
  choice = null;
  page.clipChoice = null;
  box.remove();
  for (const [target, type, f] of listeners) target.removeEventListener(type, f, true);
  if (refocus) opener.focus();
}

// Where a w x h box goes: the free spot nearest the opener, trying the corners and edges that the
// screen's, the controls' and the opener's edges make.
function freeSpot(opener, box, w, h) {
  const W = innerWidth, H = innerHeight;
  const others = Array.from(document.querySelectorAll(
    'button, input, select, textarea, a[href], #linkbox, #kept, #errorbox'))
    .filter((e) => !box.contains(e)).map(rectOf).filter((r) => r.w > 0 && r.h > 0);
  const picture = rectOf(document.getElementById('canvas'));
  others.push({x: picture.x + picture.w / 4, y: picture.y + picture.h / 4, w: picture.w / 2,
               h: picture.h / 2});
  const at = rectOf(opener);
  const xs = [ChoiceMargin, W - w - ChoiceMargin, at.x, at.x + at.w - w, at.x + (at.w - w) / 2];
  const ys = [ChoiceMargin, H - h - ChoiceMargin, at.y, at.y + at.h - h, at.y + (at.h - h) / 2];
  for (const r of others) {
    xs.push(r.x - w - ChoiceMargin, r.x + r.w + ChoiceMargin);
    ys.push(r.y - h - ChoiceMargin, r.y + r.h + ChoiceMargin);
  }
  let best = null, distance = Infinity;
  for (const x of xs) {
    for (const y of ys) {
      const r = {x: Math.round(x), y: Math.round(y), w: w, h: h};
      if (r.x < 0 || r.y < 0 || r.x + w > W || r.y + h > H) continue;
      const d = Math.hypot(r.x + w / 2 - at.x - at.w / 2, r.y + h / 2 - at.y - at.h / 2);
      if (d < distance && !others.some((o) => meets(r, o))) {
        best = r;
        distance = d;
      }
    }
  }
  return best;
}

function offerChoice(opener, choose) {
  const box = document.createElement('div');
  box.id = 'clip-choice';
  box.setAttribute('role', 'group');
  box.setAttribute('aria-label', 'The clip\'s format');
  Object.assign(box.style, {position: 'absolute', display: 'flex', gap: '4px', padding: '4px',
    boxSizing: 'border-box', background: 'rgba(16, 20, 24, 0.95)', border: '1px solid #6a8aaa',
    borderRadius: '4px', zIndex: '3', touchAction: 'manipulation', visibility: 'hidden'});
  for (const [format, text, title] of [['webm', 'WebM', 'VP9 and Opus in WebM'],
                                       ['mp4', 'MP4', 'H.264 in MP4, for feeds that take only that']]) {
    const b = document.createElement('button');
    b.type = 'button';
    b.id = 'clip-' + format;
    b.textContent = text;
    b.title = title;
    Object.assign(b.style, {minWidth: '64px', minHeight: '48px', font: '16px sans-serif',
      color: '#e8e8e8', background: 'rgba(40, 56, 72, 0.95)', border: '1px solid #3a4a5a',
      borderRadius: '4px', margin: '0'});
    b.addEventListener('click', function () {
      closeChoice(false);
      choose(format);
    });
    box.appendChild(b);
  }
  document.getElementById('stage').appendChild(box);
  // Side by side where that fits, else one above the other.
  let spot = freeSpot(opener, box, box.offsetWidth, box.offsetHeight);
  if (!spot) {
    box.style.flexDirection = 'column';
    spot = freeSpot(opener, box, box.offsetWidth, box.offsetHeight);
  }
  // No free room at all: over the opener itself, which it stands for meanwhile.
  if (!spot) {
    const at = rectOf(opener);
    spot = {x: Math.max(0, Math.min(innerWidth - box.offsetWidth, at.x)),
            y: Math.max(0, Math.min(innerHeight - box.offsetHeight, at.y))};
  }
  Object.assign(box.style, {left: spot.x + 'px', top: spot.y + 'px', visibility: 'visible'});
  const outside = function (e) {
    if (!box.contains(e.target) && !opener.contains(e.target)) closeChoice(false);
  };
  const key = function (e) {
    if (e.key === 'Escape') {
      e.preventDefault();
      closeChoice(true);
    }
  };
  const resized = function () { closeChoice(false); };
  const listeners = [[document, 'pointerdown', outside], [document, 'keydown', key],
                     [window, 'resize', resized]];
  for (const [target, type, f] of listeners) target.addEventListener(type, f, true);
  choice = {box, opener, listeners};
  page.clipChoice = {opener: opener.id, formats: ['webm', 'mp4']};
  box.firstChild.focus();
}

// The Clip button: a click offers WebM or MP4 where the browser encodes H.264 (a Shift+click
// makes the MP4 at once), elsewhere makes the WebM at once, and shows how far the clip is; a
// click meanwhile stops it. The clip is handed to the share sheet where the browser shares
// files, downloaded elsewhere. page.clip tells the tests how it went. The timeline's button
// gives the stretch from the moment shown on.
let running = null;
export async function clickClip(button, event, stretch) {
  if (running) {
    running.abort();
    return;
  }
  if (choice) {
    const again = choice.opener === button;
    closeChoice(again);
    if (again) return;
  }
  const why = missing();
  if (why) {
    page.clip = {state: 'missing', text: why};
    tell('No clip: ' + why + '.');
    return;
  }
  const mp4 = await supported('mp4');
  if (mp4 && !event.shiftKey) {
    offerChoice(button, function (format) { makeAndHand(button, format, stretch); });
    return;
  }
  makeAndHand(button, mp4 ? 'mp4' : 'webm', stretch);
}

async function makeAndHand(button, format, stretch) {
  if (running) return;
  const label = button.textContent;
  running = new AbortController();
  page.clip = {state: 'making', format: format, done: 0, total: 0};
  try {
    const made = await makeClip(flightToClip(stretch), format, function (done, total) {
      page.clip.done = done;
      page.clip.total = total;
      button.textContent = Math.floor(100 * done / total) + ' %';
    }, running.signal);
    page.clip = {state: 'made', format: format, frames: made.frames, bytes: made.bytes,
                 bitrate: made.bitrate, milliseconds: made.milliseconds};
    page.clipBlob = made.blob;
    const file = new File([made.blob], made.name, {type: made.blob.type});
    if (navigator.canShare && navigator.canShare({files: [file]})) {
      navigator.share({files: [file], title: 'Volantis'}).catch(function () {});
    } else {
      download(made.blob, made.name);
    }
    tell('The clip is made: ' + (made.bytes / 1e6).toFixed(1) + ' MB, ' +
         (made.frames / FramesPerSecond).toFixed(1) + ' s.');
  } catch (e) {
    const stopped = e && e.name === 'AbortError';
    page.clip = {state: stopped ? 'stopped' : 'failed', text: e.message};
    tell(stopped ? 'The clip was stopped.' : 'No clip: ' + e.message + '.');
  } finally {
    running = null;
    button.textContent = label;
  }
}
