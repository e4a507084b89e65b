// The room address's QR code as a person's phone meets it: read by zbar from screenshots of the
// page, in its box at device scales 1 and 2 and at full size in the overlay, for every version that
// a name of up to 100 characters reaches.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, startBrowser, settled, readQrCodes } = require('./harness');

const BASE = 'https://meet.jit.si/';
const MAX_NAME = 100;
const PIXELS_PER_MODULE = 3;
const QUIET_ZONE = 4;
// Bytes a symbol of each version holds at level L in byte mode, from version 1 on.
const BYTE_CAPACITY = [17, 32, 53, 78, 106, 134, 154, 192, 230, 271, 321, 367, 425, 458, 520, 586, 644, 718, 792, 858,
  929, 1003];

// The room address's last segment, as the server writes it.
function urlEncode(name) {
  let out = '';
  for (const ch of name) {
    if (/[A-Za-z0-9!$'()*\-.@_]/.test(ch)) out += ch;
    else if (ch === ' ') out += '+';
    else for (const byte of Buffer.from(ch, 'utf8')) out += '%' + byte.toString(16).toUpperCase().padStart(2, '0');
  }
  return out;
}

const addressOf = (name) => BASE + urlEncode(name.toUpperCase());
const versionOf = (address) => BYTE_CAPACITY.findIndex((capacity) => address.length <= capacity) + 1;
const pictureSide = (version) => (4 * version + 17 + 2 * QUIET_ZONE) * PIXELS_PER_MODULE;

// Names of up to 100 characters in the scripts people use; the last one costs 9 bytes a character.
const PHRASES = [
  ['Latin', 'Weekly sync, team A & B '],
  ['Latin signs', '#&,?/'],
  ['Cyrillic', 'ежедневная встреча '],
  ['CJK', '営業部定例会議第二回'],
];

// For every version from the smallest an address can have up to the largest a name can make, a
// name in the first script that reaches it: a phrase repeated, cut back until the address fits.
function namesPerVersion() {
  const longest = (phrase) => phrase.repeat(Math.ceil(MAX_NAME / phrase.length)).slice(0, MAX_NAME);
  const top = Math.max(...PHRASES.map(([, phrase]) => versionOf(addressOf(longest(phrase)))));
  const cases = [];
  for (let version = versionOf(BASE + 'A'); version <= top; ++version) {
    const [script, phrase] = PHRASES.find(([, p]) => versionOf(addressOf(longest(p))) >= version);
    let name = longest(phrase);
    while (versionOf(addressOf(name)) > version) name = name.slice(0, -1);
    assert.equal(versionOf(addressOf(name)), version, `${script} name for version ${version}`);
    cases.push({ version, script, name, address: addressOf(name) });
  }
  return cases;
}

const CASES = namesPerVersion();

const field = (page, name) => page.locator(`input[data-name="${name}"]`);
const picture = (page) => page.locator('img[data-name="QrCodeImage"]');
const qrBox = (page) => page.locator('[data-name="UniContainerPanel3"]');

async function join(page, c) {
  await field(page, 'edRoom').fill(c.name);
  await page.locator('button[data-name="Create"]').click();
  await settled(page);
  assert.equal(await field(page, 'edRoomAddress').inputValue(), c.address, c.script);
  await page.waitForFunction((side) => {
    const img = document.querySelector('img[data-name="QrCodeImage"]');
    return img.complete && img.naturalWidth === side;
  }, pictureSide(c.version));
}

// Where the picture lies and how it is drawn, next to its box.
async function geometry(page) {
  return picture(page).evaluate((img) => {
    const box = img.parentNode.getBoundingClientRect();
    const r = img.getBoundingClientRect();
    return {
      natural: img.naturalWidth, width: r.width, height: r.height,
      inside: r.left >= box.left && r.top >= box.top && r.right <= box.right && r.bottom <= box.bottom,
      centred: Math.abs((r.left + r.right) - (box.left + box.right)) <= 1 && Math.abs((r.top + r.bottom) - (box.top + box.bottom)) <= 1,
      rendering: getComputedStyle(img).imageRendering,
      boxWidth: box.width, boxHeight: box.height,
    };
  });
}

// A page of a server and a browser of the test's own, both stopped when the test ends.
async function openAt(t, deviceScaleFactor) {
  const server = await startServer();
  t.after(() => server.stop());
  const browser = await startBrowser({ deviceScaleFactor, viewport: { width: 1000, height: 700 } });
  t.after(() => browser.close());
  return browser.newPage(server);
}

test('the names reach every version from the smallest to the largest a 100-character name makes', () => {
  assert.deepEqual(CASES.map((c) => c.version), Array.from({ length: 20 }, (_, i) => i + 2));
  assert.ok(CASES.every((c) => [...c.name].length <= MAX_NAME));
  assert.deepEqual([...new Set(CASES.map((c) => c.script))], PHRASES.map(([script]) => script));
});

test('device scale 2: zbar reads every version from the box, which never cuts the picture', async (t) => {
  const page = await openAt(t, 2);
  const unread = [];
  for (const c of CASES) {
    await join(page, c);
    const g = await geometry(page);
    assert.ok(g.inside && g.centred, `version ${c.version}: ${JSON.stringify(g)}`);
    if (!readQrCodes(await qrBox(page).screenshot()).includes(c.address)) unread.push(c.version);
  }
  assert.deepEqual(unread, []);
});

test('device scale 1: a picture that fits is shown at its own size, pixel for pixel', async (t) => {
  const page = await openAt(t, 1);
  for (const c of CASES.filter((k) => pictureSide(k.version) <= 111)) {
    await join(page, c);
    const g = await geometry(page);
    assert.deepEqual([g.width, g.height, g.centred], [g.natural, g.natural, true], `version ${c.version}`);
    assert.equal(await picture(page).evaluate((img) => img.classList.contains('t-scaled')), false);
    // The screenshot of the picture holds exactly the pixels of the decoded picture. Its clip is
    // rounded outwards from the box's half-pixel centring, so the picture lies at a whole offset in it.
    const shot = (await picture(page).screenshot()).toString('base64');
    const differing = await picture(page).evaluate(async (img, png) => {
      const pixels = (source, width, height) => {
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        const context = canvas.getContext('2d');
        context.drawImage(source, 0, 0);
        return context.getImageData(0, 0, width, height).data;
      };
      const screenshot = new Image();
      screenshot.src = 'data:image/png;base64,' + png;
      await screenshot.decode();
      const [w, h, sw, sh] = [img.naturalWidth, img.naturalHeight, screenshot.naturalWidth, screenshot.naturalHeight];
      const [a, b] = [pixels(img, w, h), pixels(screenshot, sw, sh)];
      let fewest = Infinity;
      for (let dy = 0; dy <= sh - h; ++dy) {
        for (let dx = 0; dx <= sw - w; ++dx) {
          let count = 0;
          for (let y = 0; y < h; ++y)
            for (let x = 0; x < w * 4; ++x) if (Math.abs(a[y * w * 4 + x] - b[(y + dy) * sw * 4 + dx * 4 + x]) > 2) ++count;
          fewest = Math.min(fewest, count);
        }
      }
      return fewest;
    }, shot);
    assert.equal(differing, 0, `version ${c.version}`);
    assert.ok(readQrCodes(await qrBox(page).screenshot()).includes(c.address), `version ${c.version}`);
  }
});

test('device scale 1: larger pictures are scaled to fit, crisp, read up to version 7, and full size on a click', async (t) => {
  const page = await openAt(t, 1);
  const closers = [
    ['a click on the picture', (p) => p.locator('.t-fullsize-img').click()],
    ['Escape', (p) => p.keyboard.press('Escape')],
    ['its close button', (p) => p.getByRole('dialog').getByRole('button', { name: 'Close' }).click()],
  ];
  const unreadInBox = [];
  const unreadFull = [];
  let n = 0;
  for (const c of CASES.filter((k) => pictureSide(k.version) > 111)) {
    await join(page, c);
    const g = await geometry(page);
    // Scaled to the box's shorter side, proportions kept, no smoothing.
    assert.ok(g.inside && g.centred, `version ${c.version}: ${JSON.stringify(g)}`);
    assert.equal(g.width, g.height);
    assert.equal(g.width, Math.min(g.boxWidth, g.boxHeight));
    assert.equal(g.rendering, 'pixelated');
    if (c.version <= 7 && !readQrCodes(await qrBox(page).screenshot()).includes(c.address)) unreadInBox.push(c.version);

    await picture(page).click();
    const overlay = page.getByRole('dialog');
    const full = overlay.locator('img');
    await full.waitFor();
    const size = await full.boundingBox();
    assert.deepEqual([size.width, size.height], [g.natural, g.natural]);
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Close');
    if (!readQrCodes(await full.screenshot()).includes(c.address)) unreadFull.push(c.version);

    const [how, close] = closers[n++ % closers.length];
    await close(page);
    await overlay.waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'QrCodeImage', how);
  }
  assert.deepEqual(unreadInBox, []);
  assert.deepEqual(unreadFull, []);
});

test('the scaled picture opens at full size from the keyboard, and Tab stays in the overlay', async (t) => {
  const page = await openAt(t, 1);
  await join(page, CASES.find((c) => c.version === 10));
  await picture(page).focus();
  await page.keyboard.press('Enter');
  const overlay = page.getByRole('dialog');
  await overlay.waitFor();
  for (const key of ['Tab', 'Shift+Tab']) {
    await page.keyboard.press(key);
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Close', key);
  }
  await page.keyboard.press('Escape');
  await overlay.waitFor({ state: 'detached' });
  assert.equal(await page.evaluate(() => document.activeElement.dataset.name), 'QrCodeImage');
});
