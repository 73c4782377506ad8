// A development build's page shows "download events": a copy of the events database of the
// data folder, for `trinkit events --data-dir DIR` and `trinkit report` on a desktop (put it in
// DIR as events.db).
(function () {
  if (typeof document === 'undefined') return;
  function offer() {
    var link = document.getElementById('events');
    if (!link) return;
    link.style.display = 'block';
    link.addEventListener('click', function (event) {
      event.preventDefault();
      var file = '/data/trinkit/events.db';
      if (!FS.analyzePath(file).exists) {
        console.warn('[warning] No events have been stored yet');
        return;
      }
      var blob = new Blob([FS.readFile(file)], { type: 'application/vnd.sqlite3' });
      var a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = 'events.db';
      a.click();
      setTimeout(function () { URL.revokeObjectURL(a.href); }, 1000);
    });
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', offer);
  else offer();
})();
