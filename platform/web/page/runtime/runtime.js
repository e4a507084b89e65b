// The browser side of the web layer: builds the page from the form's description, sends the user's
// events to the server one at a time in order, and applies the changes of each answer. User data is
// only ever written as text (textContent, value, attributes); the HTML frame is the one control whose
// purpose is HTML, and it gets a frame of its own.
(function () {
  'use strict';

  const boot = JSON.parse(document.getElementById('tessaly-boot').textContent);
  const texts = boot.texts || {};
  const TITLE_HEIGHT = 24;       // a titled panel's title bar
  const COLLAPSED_WIDTH = 26;    // a panel folded to the side
  const EDIT_HEIGHT = 22;        // an edit field without a height of its own
  const TOAST_MS = 4000;
  const RETRY_MAX_MS = 8000;

  const controls = new Map();    // name -> control
  const boxes = new WeakMap();   // a control's box -> the control
  const order = [];              // controls in creation order
  const dirty = new Map();       // edit name -> text typed since the last event
  const accepted = new Map();    // edit name -> the text the server last took or set
  const queue = [];
  let seq = 0;
  let busy = false;
  let ended = false;
  const timers = [];

  function el(tag, className) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    return e;
  }

  // ---- building -------------------------------------------------------------------------------

  const form = el('div', 't-form');
  document.body.appendChild(form);
  // Everything placed over the page (dialogs, toasts, notices, the full-size picture) lives in one
  // box that follows the visual viewport: on a phone, or zoomed in, the layout viewport that fixed
  // elements refer to is larger than the part of the page the user sees.
  const layers = el('div', 't-layers');
  document.body.appendChild(layers);
  const toasts = el('div', 't-toasts');
  layers.appendChild(toasts);

  function fitLayers() {
    const view = window.visualViewport;
    const s = layers.style;
    if (!view) { s.width = s.height = '100%'; return; }
    s.width = view.width + 'px';
    s.height = view.height + 'px';
    s.transform = 'translate(' + view.offsetLeft + 'px, ' + view.offsetTop + 'px)';
  }

  function makeControl(desc) {
    const c = { name: desc.name, kind: desc.kind, parent: desc.parent, events: desc.events || [], props: {} };
    const box = el('div', 't-ctl t-' + desc.kind);
    c.box = box;
    c.content = box;
    switch (desc.kind) {
      case 'edit': {
        const input = el('input', 't-input');
        input.type = 'text';
        input.autocomplete = 'off';
        input.dataset.name = desc.name;
        // While an input method composes, the text is the IME's: changing it (the character case
        // included) breaks the composition, and the composing text is not the user's yet.
        c.composing = false;
        const typed = () => {
          if (c.props.charCase === 'upper') upperCase(c, input);
          dirty.set(c.name, input.value);
        };
        input.addEventListener('compositionstart', () => { c.composing = true; });
        input.addEventListener('compositionend', () => { c.composing = false; typed(); });
        input.addEventListener('input', (ev) => { if (!ev.isComposing && !c.composing) typed(); });
        box.appendChild(input);
        c.input = c.focusable = input;
        break;
      }
      case 'button': {
        const button = el('button', 't-btn');
        button.type = 'button';
        button.dataset.name = desc.name;
        c.icon = el('img', 't-icon');
        c.icon.alt = '';
        c.caption = el('span', 't-caption');
        button.append(c.icon, c.caption);
        button.addEventListener('click', () => { if (c.events.includes('OnClick')) send(c.name, 'OnClick'); });
        box.appendChild(button);
        c.input = c.focusable = button;
        break;
      }
      case 'listbox': {
        const list = el('div', 't-list');
        list.setAttribute('role', 'listbox');
        list.dataset.name = desc.name;
        list.id = 't-list-' + desc.name;
        list.tabIndex = 0;
        c.selected = -1;
        list.addEventListener('click', (ev) => {
          const index = optionIndex(c, ev.target);
          if (index < 0) return;
          select(c, index);
          if (c.events.includes('OnClick')) send(c.name, 'OnClick');
        });
        list.addEventListener('dblclick', (ev) => {
          const index = optionIndex(c, ev.target);
          if (index >= 0) select(c, index);
          if (c.events.includes('OnDblClick')) send(c.name, 'OnDblClick');
        });
        list.addEventListener('keydown', (ev) => {
          if (ev.key === 'Enter') {
            if (c.events.includes('OnDblClick')) send(c.name, 'OnDblClick');
            return;
          }
          const index = keyedIndex(c, ev.key);
          if (index === null) return;
          ev.preventDefault();
          if (index >= 0 && index !== c.selected) {
            select(c, index);
            if (c.events.includes('OnClick')) send(c.name, 'OnClick');
          }
          reveal(c);
        });
        box.appendChild(list);
        c.list = c.focusable = list;
        break;
      }
      case 'htmlframe':
        box.dataset.name = desc.name;
        break;
      case 'image': {
        const img = el('img', 't-img');
        img.dataset.name = desc.name;
        img.alt = '';
        img.hidden = true;
        img.addEventListener('load', () => fitPicture(c));
        img.addEventListener('click', () => { if (img.classList.contains('t-scaled')) showFullSize(img); });
        img.addEventListener('keydown', (ev) => {
          if (!img.classList.contains('t-scaled') || (ev.key !== 'Enter' && ev.key !== ' ')) return;
          ev.preventDefault();
          showFullSize(img);
        });
        box.appendChild(img);
        c.img = img;
        break;
      }
      case 'titlepanel': {
        const title = el('div', 't-title');
        c.titleText = el('span', 't-title-text');
        c.titleText.id = 't-title-' + desc.name;
        const fold = el('button', 't-fold');
        fold.type = 'button';
        fold.addEventListener('click', () => { c.collapsed = !c.collapsed; refreshFold(c); layout(); });
        title.append(c.titleText, fold);
        const body = el('div', 't-body');
        box.append(title, body);
        box.dataset.name = desc.name;
        c.title = title;
        c.fold = fold;
        c.content = body;
        c.collapsed = false;
        break;
      }
      case 'panel':
        box.dataset.name = desc.name;
        break;
      case 'timer':
      case 'imagelist':
        c.box = null;
        break;
    }
    controls.set(c.name, c);
    if (c.box) boxes.set(c.box, c);
    order.push(c);
    return c;
  }

  // Upper-casing can lengthen a text beyond the field's maximum, which the server holds it to as well.
  // The cut never splits a surrogate pair: half a character is text the server must refuse.
  function held(c, text) {
    const max = c.props.maxLength;
    if (!(max > 0) || text.length <= max) return text;
    const last = text.charCodeAt(max - 1);
    return text.slice(0, last >= 0xD800 && last <= 0xDBFF ? max - 1 : max);
  }

  // Upper-casing can lengthen the text (ß becomes SS, ﬁ becomes FI), so the caret and the selection
  // keep their place after the characters before them, measured in the converted text.
  function upperCase(c, input) {
    const text = input.value;
    const value = held(c, text.toUpperCase());
    if (value === text) return;
    const at = (offset) => Math.min(value.length, text.slice(0, offset).toUpperCase().length);
    const start = at(input.selectionStart), end = at(input.selectionEnd), direction = input.selectionDirection;
    input.value = value;
    input.setSelectionRange(start, end, direction);
  }

  // A picture that fits its box is shown at its own size. A larger one is scaled down to fit, whole
  // device pixels and no smoothing so that a QR code's modules stay sharp, and offers itself at its
  // own size on a click.
  function fitPicture(c) {
    const img = c.img;
    const roomX = c.box.clientWidth, roomY = c.box.clientHeight;
    if (img.hidden || !img.naturalWidth || !img.naturalHeight || roomX <= 0 || roomY <= 0) return;
    const scale = Math.min(1, roomX / img.naturalWidth, roomY / img.naturalHeight);
    const scaled = scale < 1;
    const ratio = window.devicePixelRatio || 1;
    const side = (natural) => Math.floor(natural * scale * ratio + 1e-6) / ratio + 'px';
    img.style.width = scaled ? side(img.naturalWidth) : '';
    img.style.height = scaled ? side(img.naturalHeight) : '';
    img.classList.toggle('t-scaled', scaled);
    if (scaled) {
      img.tabIndex = 0;
      img.setAttribute('role', 'button');
      img.setAttribute('aria-label', 'Show at full size');
    } else {
      for (const attribute of ['tabindex', 'role', 'aria-label']) img.removeAttribute(attribute);
    }
  }

  function showFullSize(img) {
    const overlay = el('div', 't-overlay t-fullsize');
    overlay.setAttribute('role', 'dialog');
    overlay.setAttribute('aria-modal', 'true');
    overlay.setAttribute('aria-label', 'Full size');
    const closer = el('button', 't-fullsize-close');
    closer.type = 'button';
    closer.textContent = '\u00d7';
    closer.setAttribute('aria-label', 'Close');
    const picture = el('img', 't-fullsize-img');
    picture.alt = '';
    picture.src = img.src;
    picture.width = img.naturalWidth;
    picture.height = img.naturalHeight;
    overlay.append(closer, picture);
    // Any click closes it, the button's and the picture's included.
    const close = openModal(overlay, () => close());
    overlay.addEventListener('click', () => close());
  }

  function optionIndex(c, target) {
    const option = target.closest && target.closest('[role="option"]');
    return option && option.parentNode === c.list ? Array.prototype.indexOf.call(c.list.children, option) : -1;
  }

  // The option a listbox key moves the selection to, or null for a key the list leaves alone.
  function keyedIndex(c, key) {
    const count = c.list.children.length;
    if (count === 0) return null;
    const at = c.selected;
    const first = c.list.children[0];
    const page = Math.max(1, Math.floor(c.list.clientHeight / Math.max(1, first.offsetHeight)) - 1);
    switch (key) {
      case 'ArrowDown': return Math.min(count - 1, at + 1);
      case 'ArrowUp': return Math.max(0, at - 1);
      case 'Home': return 0;
      case 'End': return count - 1;
      case 'PageDown': return Math.min(count - 1, Math.max(0, at) + page);
      case 'PageUp': return Math.max(0, at - page);
      default: return null;
    }
  }

  // Scrolls the list, and only the list, until its selected option is inside its box.
  function reveal(c) {
    const option = c.list.children[c.selected];
    if (!option) return;
    const list = c.list;
    const r = option.getBoundingClientRect();
    const top = r.top - list.getBoundingClientRect().top - list.clientTop;
    const bottom = top + r.height;
    // Whole pixels, rounded away from the option: options need not be a whole number of pixels high.
    if (top < 0) list.scrollTop += Math.floor(top);
    else if (bottom > list.clientHeight) list.scrollTop += Math.ceil(bottom - list.clientHeight);
  }

  // The selection is told to assistive technology through aria-activedescendant, since the focus
  // stays on the list itself; every option therefore has an id.
  function select(c, index) {
    c.selected = index;
    const prefix = c.list.id + '-';
    Array.prototype.forEach.call(c.list.children, (option, i) => {
      option.setAttribute('aria-selected', i === index ? 'true' : 'false');
      if (option.id !== prefix + i) option.id = prefix + i;
    });
    const chosen = c.list.children[index];
    if (chosen) c.list.setAttribute('aria-activedescendant', chosen.id);
    else c.list.removeAttribute('aria-activedescendant');
  }

  function refreshFold(c) {
    const right = c.props.collapseDirection !== 'left';
    c.fold.textContent = c.collapsed === right ? '\u00ab' : '\u00bb';
    c.fold.setAttribute('aria-label', c.collapsed ? 'Expand' : 'Collapse');
    c.fold.setAttribute('aria-expanded', c.collapsed ? 'false' : 'true');
    c.box.classList.toggle('t-collapsed', c.collapsed);
  }

  // ---- properties -----------------------------------------------------------------------------

  // A control's name for assistive technology: the one the server gave it, else, for a button that
  // shows no caption, its hint.
  function nameControl(c) {
    if (!c.focusable) return;
    const name = c.props.label || (c.kind === 'button' && !c.props.caption ? c.props.hint : '');
    if (name) c.focusable.setAttribute('aria-label', name);
    else c.focusable.removeAttribute('aria-label');
  }

  // The keyboard follows the document's order, so a parent's controls stand in it from the top of
  // the page down: those docked to the top first, in the order they were docked (each lies below the
  // one before); those docked to the bottom last, in the reverse order (each lies above the one
  // before); the rest between, in creation order. Siblings that have a tab order then take their
  // places among themselves in that order. (A positive tabindex would put them before everything
  // else on the page, out of step with the order a screen reader reads.)
  function arrange(parent) {
    const control = (e) => boxes.get(e);
    const band = (e) => ({ top: 0, bottom: 2 }[control(e).props.align] ?? 1);
    const created = (e) => order.indexOf(control(e));
    const kids = Array.from(parent.children);
    const placed = kids.filter((e) => boxes.has(e)).sort((a, b) =>
      band(a) - band(b) || (band(a) === 2 ? created(b) - created(a) : created(a) - created(b)));
    const ordered = (e) => control(e).props.tabOrder >= 0;
    const byTab = placed.filter(ordered).sort((a, b) => control(a).props.tabOrder - control(b).props.tabOrder);
    let tab = 0;
    const controlsInOrder = placed.map((e) => (ordered(e) ? byTab[tab++] : e));
    let next = 0;
    const arranged = kids.map((e) => (boxes.has(e) ? controlsInOrder[next++] : e));
    if (arranged.every((e, i) => e === kids[i])) return;
    // Moving the focused element would drop its focus.
    const focused = document.activeElement;
    parent.append(...arranged);
    if (focused && focused !== document.activeElement && parent.contains(focused)) focused.focus({ preventScroll: true });
  }

  // The server's text for an edit field. Text the user typed after the event this answers, or is
  // composing, is newer: it stays, goes with the next event and comes back in the server's case.
  // Otherwise the field shows the server's text with the caret where the user left it.
  function showServerText(c, value) {
    const input = c.input;
    accepted.set(c.name, value);
    if (dirty.has(c.name) || c.composing || input.value === value) return;
    const focused = document.activeElement === input;
    const start = input.selectionStart, end = input.selectionEnd, direction = input.selectionDirection;
    input.value = value;
    if (focused) input.setSelectionRange(Math.min(start, value.length), Math.min(end, value.length), direction);
  }

  function setProp(c, key, value) {
    c.props[key] = value;
    const box = c.box;
    switch (key) {
      case 'visible': if (box) box.hidden = !value; return true;
      case 'enabled':
        if (c.input) c.input.disabled = !value;
        if (box) box.classList.toggle('t-disabled', !value);
        return false;
      case 'hint':
        if (box) { if (value) box.title = value; else box.removeAttribute('title'); }
        nameControl(c);
        return false;
      case 'label': nameControl(c); return false;
      case 'color': if (box) box.style.backgroundColor = value || ''; return false;
      case 'tabOrder': if (box && box.parentNode) arrange(box.parentNode); return false;
      case 'align': if (box && box.parentNode) arrange(box.parentNode); return true;
      case 'left': case 'top': case 'width': case 'height': return true;
    }
    switch (c.kind) {
      case 'edit':
        if (key === 'text') showServerText(c, value);
        else if (key === 'placeholder') c.input.placeholder = value;
        else if (key === 'readOnly') c.input.readOnly = value;
        else if (key === 'charCase') c.input.style.textTransform = value === 'upper' ? 'uppercase' : value === 'lower' ? 'lowercase' : '';
        else if (key === 'maxLength') { if (value > 0) c.input.maxLength = value; else c.input.removeAttribute('maxlength'); }
        break;
      case 'button':
        if (key === 'caption') { c.caption.textContent = value; c.caption.hidden = !value; nameControl(c); }
        else if (key === 'icon') { if (value) c.icon.src = value; else c.icon.removeAttribute('src'); c.icon.hidden = !value; }
        break;
      case 'listbox':
        if (key === 'items') {
          c.list.replaceChildren(...value.map(option));
          select(c, c.selected < c.list.children.length ? c.selected : -1);
        } else if (key === 'append') {
          // The items the list lacks, from its item number `from` on.
          while (c.list.children.length > value.from) c.list.lastChild.remove();
          c.list.append(...value.items.map(option));
          select(c, c.selected < c.list.children.length ? c.selected : -1);
        } else if (key === 'itemIndex') select(c, value);
        else if (key === 'border') c.list.classList.toggle('t-borderless', !value);
        break;
      case 'htmlframe':
        if (key === 'html') showHtml(c, value);
        else if (key === 'title') { const frame = c.box.querySelector('iframe'); if (frame) frame.title = value; }
        break;
      case 'image':
        if (key === 'src') { if (value) c.img.src = value; else c.img.removeAttribute('src'); c.img.hidden = !value; }
        else if (key === 'center') box.classList.toggle('t-center', value);
        break;
      case 'panel':
        if (key === 'border') box.classList.toggle('t-border', value);
        break;
      case 'titlepanel':
        if (key === 'title') c.titleText.textContent = value;
        else if (key === 'titleVisible') { c.title.hidden = !value; return true; }
        else if (key === 'titleAlign') c.titleText.style.textAlign = value;
        else if (key === 'collapsible') c.fold.hidden = !value;
        else if (key === 'collapseDirection') refreshFold(c);
        break;
      case 'timer':
        if (key === 'interval' || key === 'enabled') restartTimer(c);
        break;
    }
    return false;
  }

  function option(text) {
    const item = el('div', 't-option');
    item.setAttribute('role', 'option');
    item.textContent = text;
    return item;
  }

  const FRAME_PAGE_STYLE = '<style>html,body{height:100%;margin:0}</style>';

  // The frame's page is the application's own HTML; it lives in a frame of its own, which may pass
  // camera and microphone on to a conference page inside it.
  function showHtml(c, html) {
    let frame = c.box.querySelector('iframe.t-htmlframe-page');
    if (!html) { if (frame) frame.remove(); return; }
    if (!frame) {
      frame = el('iframe', 't-htmlframe-page');
      // One permission attribute: allow, fullscreen included (allowfullscreen beside it draws a warning).
      frame.setAttribute('allow', 'camera; microphone; fullscreen; display-capture; autoplay');
      if (c.props.title) frame.title = c.props.title;
      c.box.appendChild(frame);
    }
    // The page's own percentages (an iframe at height 100%) refer to the control's box, as they would
    // if the HTML sat in the box itself.
    frame.srcdoc = FRAME_PAGE_STYLE + html;
  }

  function restartTimer(c) {
    if (c.handle) clearInterval(c.handle);
    c.handle = null;
    if (ended || c.props.enabled === false || !(c.props.interval > 0) || !c.events.includes('OnTimer')) return;
    c.handle = setInterval(() => {
      // A tick waits for the one before it: never two of one timer in the queue.
      if (!queue.some((q) => q.control === c.name)) send(c.name, 'OnTimer');
    }, c.props.interval);
    timers.push(c);
  }

  // ---- layout: the aligned controls share their parent's client area --------------------------

  function place(c, x, y, w, h) {
    const s = c.box.style;
    s.left = x + 'px'; s.top = y + 'px';
    s.width = Math.max(0, w) + 'px'; s.height = Math.max(0, h) + 'px';
  }

  function children(parentName) {
    return order.filter((c) => c.parent === parentName && c.box && c.props.visible !== false);
  }

  function width(c) { return c.kind === 'titlepanel' && c.collapsed ? COLLAPSED_WIDTH : c.props.width; }
  function height(c) { return c.props.height || (c.kind === 'edit' ? EDIT_HEIGHT : 0); }

  function layoutIn(parentName, w, h) {
    let top = 0, bottom = h, left = 0, right = w;
    const kids = children(parentName);
    for (const align of ['top', 'bottom', 'left', 'right', 'client', 'none']) {
      for (const c of kids.filter((k) => k.props.align === align)) {
        switch (align) {
          case 'top': place(c, left, top, right - left, height(c)); top += height(c); break;
          case 'bottom': bottom -= height(c); place(c, left, bottom, right - left, height(c)); break;
          case 'left': place(c, left, top, width(c), bottom - top); left += width(c); break;
          case 'right': right -= width(c); place(c, right, top, width(c), bottom - top); break;
          case 'client': place(c, left, top, right - left, bottom - top); break;
          default: place(c, c.props.left, c.props.top, c.props.width, height(c));
        }
        if (c.kind === 'image') fitPicture(c);
        const titleHeight = c.kind === 'titlepanel' && c.props.titleVisible ? TITLE_HEIGHT : 0;
        const across = c.box.offsetWidth - c.box.clientWidth;   // left and right borders
        const down = c.box.offsetHeight - c.box.clientHeight;   // top and bottom borders
        layoutIn(c.name, parseFloat(c.box.style.width) - across, parseFloat(c.box.style.height) - down - titleHeight);
      }
    }
  }

  // The form fills the window, but never gets smaller than its design size: a smaller window
  // scrolls to reach every control instead of cutting some off. A scroll bar that appears takes its
  // room from the window, hence the second look.
  function layout() {
    const root = document.documentElement;
    let w = 0, h = 0;
    for (let pass = 0; pass < 2; ++pass) {
      w = Math.max(root.clientWidth, boot.form.width || 0);
      h = Math.max(root.clientHeight, boot.form.height || 0);
      form.style.width = w + 'px';
      form.style.height = h + 'px';
    }
    layoutIn(null, w, h);
  }

  // ---- talking to the server ------------------------------------------------------------------

  function send(control, event, extra) {
    if (ended) return;
    queue.push(Object.assign({ control: control, event: event }, extra || {}));
    pump();
  }

  // An edit's text as an event carries it.
  function sentForm(c, text) {
    return c.props.charCase === 'upper' ? held(c, text.toUpperCase()) : text;
  }

  // The typed texts and every list's selection travel with each event.
  function values() {
    const v = {};
    for (const [name, text] of dirty) {
      const c = controls.get(name);
      v[name] = c ? sentForm(c, text) : text;
    }
    dirty.clear();
    for (const c of order) if (c.kind === 'listbox') v[c.name] = c.selected;
    return v;
  }

  async function pump() {
    if (busy || ended || queue.length === 0) return;
    busy = true;
    const next = queue.shift();
    const sent = values();
    const body = { session: boot.session, seq: ++seq, control: next.control, event: next.event, values: sent };
    if (next.event === 'OnDialog') { body.dialog = next.dialog; body.result = next.result; }
    document.documentElement.dataset.busy = '1';
    // The number also travels in the address, so the server can place an event whose body it refuses.
    const address = '/event?session=' + encodeURIComponent(boot.session) + '&seq=' + body.seq;
    const response = await post(address, JSON.stringify(body));
    await answer(response, sent);
    busy = false;
    if (queue.length === 0) delete document.documentElement.dataset.busy;
    pump();
  }

  // Sends until the server answers; a failed attempt shows the connection texts and tries again
  // with the same number, which the server answers only once.
  async function post(address, body) {
    let wait = 500;
    for (;;) {
      try {
        const response = await fetch(address, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: body, cache: 'no-store' });
        if (response.status < 502 || response.status > 504) { connection(false); return response; }
      } catch (e) { /* the network failed: try again */ }
      connection(true);
      await new Promise((resolve) => setTimeout(resolve, wait));
      wait = Math.min(RETRY_MAX_MS, wait * 2);
    }
  }

  let banner = null;
  function connection(failing) {
    if (!failing) { if (banner) { banner.remove(); banner = null; } return; }
    if (banner) return;
    banner = el('div', 't-connection');
    banner.setAttribute('role', 'alert');
    const error = el('strong');
    error.textContent = texts.error || 'Connection Error';
    const retry = el('span');
    retry.textContent = texts.retry || 'Retrying...';
    banner.append(error, ' ', retry);
    layers.appendChild(banner);
  }

  // An answer this page cannot apply: the user is told, and offered a reload. A refusal of one event
  // leaves the page working (the server counted the event as answered). A 409 means the page lost
  // its place in the sequence for good.
  async function answer(response, sent) {
    const type = response.headers.get('Content-Type') || '';
    if (response.status === 200 && type.startsWith('text/html')) {
      // The session ended: the server's page replaces this one.
      end();
      const page = await response.text();
      document.open();
      document.write(page);
      document.close();
      return;
    }
    if (response.status === 410) {
      end();
      sessionEnded();
      return;
    }
    if (response.status === 409) {
      end();
      dialog('Page out of step', 'This page has lost its place with the server and cannot go on. Reload it to continue.',
        [{ label: 'Reload', result: 0 }], () => { location.href = '/'; });
      return;
    }
    if (response.status !== 200) {
      forgetRefused(sent);
      // OK keeps the page: it has the focus and answers Escape, so no key throws the page away.
      dialog(document.title, 'The server could not take your last action. Reload the page, or choose OK to go on with this page.',
        [{ label: 'Reload', result: 0 }, { label: 'OK', result: 1 }], (result) => { if (result === 0) location.href = '/'; }, 1);
      return;
    }
    for (const name of Object.keys(sent)) if (controls.get(name).kind === 'edit') accepted.set(name, sent[name]);
    const data = await response.json();
    apply(data.changes || []);
    if (data.error) dialog(document.title, data.error, [{ label: 'OK', result: 1 }]);
  }

  // The server refused the event and every text it carried: sent again unchanged, each would be
  // refused again with every tick. A field that still shows a refused text goes back to the text the
  // server last took; one the user has typed into since keeps the newer text, which goes next.
  function forgetRefused(sent) {
    for (const [name, text] of Object.entries(sent)) {
      const c = controls.get(name);
      if (!c || c.kind !== 'edit' || c.composing) continue;
      if (dirty.has(name) && sentForm(c, dirty.get(name)) !== text) continue;
      dirty.delete(name);
      c.input.value = accepted.get(name) || '';
    }
  }

  // A page whose session has ended says so without covering the page: a call in the conference
  // frame goes on, and nothing takes the focus from it, until the user reloads.
  function sessionEnded() {
    const notice = el('div', 't-notice');
    notice.setAttribute('role', 'alertdialog');
    notice.setAttribute('aria-modal', 'false');
    const heading = el('strong', 't-notice-title');
    heading.id = 't-notice-title';
    heading.textContent = 'Session ended';
    const text = el('span', 't-notice-text');
    text.id = 't-notice-text';
    text.setAttribute('role', 'alert');
    text.textContent = 'This page\u2019s session has ended.';
    notice.setAttribute('aria-labelledby', heading.id);
    notice.setAttribute('aria-describedby', text.id);
    const reload = el('button', 't-btn');
    reload.type = 'button';
    reload.textContent = 'Reload';
    reload.addEventListener('click', () => { location.href = '/'; });
    notice.append(heading, ' ', text, ' ', reload);
    layers.appendChild(notice);
  }

  function end() {
    ended = true;
    queue.length = 0;
    for (const c of timers) if (c.handle) clearInterval(c.handle);
  }

  // ---- applying an answer ---------------------------------------------------------------------

  function apply(changes) {
    let relayout = false;
    for (const change of changes) {
      switch (change.do) {
        case 'set': {
          const c = controls.get(change.control);
          if (!c) break;
          // Items before the selection that refers to them.
          const keys = itemsFirst(change.props);
          for (const key of keys) relayout = setProp(c, key, change.props[key]) || relayout;
          break;
        }
        case 'caption': document.title = change.text; break;
        case 'toast': toast(change.text); break;
        case 'message': dialog(change.title, change.text, [{ label: 'OK', result: 1 }]); break;
        case 'confirm':
          dialog(change.title, change.text, change.buttons, (result) => send('', 'OnDialog', { dialog: change.id, result: result }));
          break;
        case 'script':
          try { (new Function(change.code))(); } catch (e) { console.error(e); }
          break;
        case 'window': window.open(change.url, change.name, change.features); break;
        case 'focus': {
          const c = controls.get(change.control);
          if (!c || !c.focusable) break;
          // Behind an open dialog the focus waits until the dialog closes.
          if (modals.length > 0) modals[0].returnTo = c.focusable;
          else c.focusable.focus();
          break;
        }
      }
    }
    if (relayout) layout();
  }

  function itemsFirst(props) {
    const items = (key) => key === 'items' || key === 'append';
    return Object.keys(props).sort((a, b) => (items(a) ? -1 : items(b) ? 1 : 0));
  }

  function toast(text) {
    const t = el('div', 't-toast');
    t.setAttribute('role', 'status');
    t.textContent = text;
    toasts.appendChild(t);
    setTimeout(() => t.remove(), TOAST_MS);
  }

  // ---- modal layers: dialogs and the full-size picture ---------------------------------------

  const RESULT_NO = 7;
  const modals = [];   // open layers, the topmost last

  function focusables(root) {
    return Array.from(root.querySelectorAll('button, input, [tabindex]'))
      .filter((e) => e.tabIndex >= 0 && !e.disabled && e.getClientRects().length > 0);
  }

  // Shows `overlay` as a modal layer: the focus moves to `start` (or its first button) and stays
  // inside it, and Escape calls onEscape. Returns the function that closes it, which gives the focus
  // back to the control that had it and tells whether this call closed it.
  function openModal(overlay, onEscape, start) {
    const layer = { overlay: overlay, onEscape: onEscape, returnTo: document.activeElement };
    modals.push(layer);
    layers.appendChild(overlay);
    // A press on the backdrop would take the focus out of the layer, to the page's body.
    overlay.addEventListener('mousedown', (ev) => { if (ev.target === overlay) ev.preventDefault(); });
    const first = start || focusables(overlay)[0];
    if (first) first.focus();
    return function close() {
      const index = modals.indexOf(layer);
      if (index < 0) return false;
      modals.splice(index, 1);
      overlay.remove();
      // A lower layer hands its own return target on to the one that now covers the page.
      if (index === 0 && modals.length > 0) modals[0].returnTo = layer.returnTo;
      else if (layer.returnTo && layer.returnTo.isConnected && layer.returnTo.focus) layer.returnTo.focus();
      return true;
    };
  }

  document.addEventListener('keydown', (ev) => {
    const layer = modals[modals.length - 1];
    if (!layer) return;
    if (ev.key === 'Escape') {
      ev.preventDefault();
      ev.stopPropagation();
      layer.onEscape();
    } else if (ev.key === 'Tab') {
      ev.preventDefault();
      const items = focusables(layer.overlay);
      if (items.length === 0) return;
      const at = items.indexOf(document.activeElement);
      const next = ev.shiftKey ? (at <= 0 ? items.length - 1 : at - 1) : (at + 1) % items.length;
      items[next].focus();
    }
  }, true);

  // Focus that gets behind the topmost layer some other way is taken back into it.
  document.addEventListener('focusin', (ev) => {
    const layer = modals[modals.length - 1];
    if (!layer || layer.overlay.contains(ev.target)) return;
    const first = focusables(layer.overlay)[0];
    if (first) first.focus();
  });

  // A message box or a confirmation: text, and one button per answer. The focus starts on the first
  // button; Escape answers as its No button, or as its only button. `keep`: the result of the button
  // that keeps the page as it is, which then has both.
  function dialog(title, text, buttons, onAnswer, keep) {
    const overlay = el('div', 't-overlay');
    const box = el('div', 't-dialog');
    // A press on the dialog's text leaves the focus in the dialog.
    box.tabIndex = -1;
    box.setAttribute('role', 'alertdialog');
    box.setAttribute('aria-modal', 'true');
    const heading = el('div', 't-dialog-title');
    heading.textContent = title;
    heading.id = 't-dialog-title-' + Math.random().toString(36).slice(2);
    const body = el('div', 't-dialog-text');
    body.textContent = text;
    body.id = heading.id + '-text';
    box.setAttribute('aria-labelledby', heading.id);
    box.setAttribute('aria-describedby', body.id);
    const row = el('div', 't-dialog-buttons');
    let escapeButton = null;
    let keepButton = null;
    for (const b of buttons) {
      const button = el('button', 't-btn');
      button.type = 'button';
      button.textContent = b.label;
      button.addEventListener('click', () => {
        if (close() && onAnswer) onAnswer(b.result);
      });
      if (b.result === RESULT_NO || buttons.length === 1) escapeButton = button;
      if (b.result === keep) keepButton = escapeButton = button;
      row.appendChild(button);
    }
    // The title and text scroll together where the dialog is short of height; the buttons stay.
    const content = el('div', 't-dialog-content');
    content.append(heading, body);
    box.append(content, row);
    overlay.appendChild(box);
    const close = openModal(overlay, () => { if (escapeButton) escapeButton.click(); }, keepButton);
  }

  // ---- start ----------------------------------------------------------------------------------

  document.title = boot.form.caption;
  for (const desc of boot.form.controls) makeControl(desc);
  for (const c of order) {
    if (c.box) (c.parent ? controls.get(c.parent).content : form).appendChild(c.box);
  }
  for (const desc of boot.form.controls) {
    const c = controls.get(desc.name);
    for (const key of itemsFirst(desc.props)) setProp(c, key, desc.props[key]);
  }
  // A list in a titled panel is named by the panel's title.
  for (const c of order) {
    if (c.kind !== 'listbox' || c.props.label) continue;
    let panel = controls.get(c.parent);
    while (panel && panel.kind !== 'titlepanel') panel = controls.get(panel.parent);
    if (panel) c.list.setAttribute('aria-labelledby', panel.titleText.id);
  }
  layout();
  fitLayers();
  window.addEventListener('resize', layout);
  window.addEventListener('resize', fitLayers);
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', fitLayers);
    window.visualViewport.addEventListener('scroll', fitLayers);
  }
  apply(boot.changes || []);
  document.documentElement.dataset.ready = '1';
})();
