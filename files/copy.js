// Puts a text on the clipboard: the asynchronous Clipboard API where the page may use it, else a
// hidden text area and the copy command. The server calls it with one string, the room address.
function copyToClipboardSimple(text) {
  text = String(text);
  function fallback() {
    // Selecting the text area takes the focus; it goes back where the user had it.
    var focused = document.activeElement;
    var area = document.createElement('textarea');
    area.value = text;
    area.setAttribute('readonly', '');
    area.style.position = 'fixed';
    area.style.top = '-1000px';
    area.style.opacity = '0';
    document.body.appendChild(area);
    area.select();
    var copied = false;
    try {
      copied = document.execCommand('copy');
    } catch (e) {
      copied = false;
    }
    document.body.removeChild(area);
    if (focused && focused !== document.body && focused.focus) focused.focus({ preventScroll: true });
    return copied;
  }
  if (navigator.clipboard && window.isSecureContext) {
    return navigator.clipboard.writeText(text).then(function () { return true; }, fallback);
  }
  return Promise.resolve(fallback());
}
