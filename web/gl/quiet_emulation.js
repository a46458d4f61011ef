/*
 * quiet_emulation.js: Emscripten's GL emulation without its three start-up
 * warnings.
 *
 * Its set-up (GLEmulation.init, at load) and its immediate mode's
 * (GLImmediate.init, when the context is made) each print a fixed warning
 * through err(), which is Module.printErr: the page's console.error.  They
 * say the emulation is in use and is limited, which the build knows, and
 * nothing a user of the page can act on; on the console they are three
 * errors at every load.  A JavaScript library is read after Emscripten's
 * own, so this one takes those two functions' text as Emscripten 3.1.6
 * wrote it (web/CMakeLists.txt checks the version) and puts it back
 * without the three err() calls; the rest of each function stays as it
 * was.  Should a line no longer be there, the link fails here rather than
 * the warning coming back unseen.
 */
(function() {
function withoutLine(owner, ownerName, key, line) {
	var text = owner[key].toString();
	var at = text.indexOf(line);
	if (at < 0)
		throw new Error('quiet_emulation.js: ' + ownerName + '.' + key + ' no longer has ' +
			'the line ' + line + ': read it again');
	/* The library's functions are kept as their text, which the link
	 * writes into the page's script; this is that text, one line less. */
	owner[key] = eval('(' + text.slice(0, at) + text.slice(at + line.length) + ')');
}
var library = LibraryManager.library;
withoutLine(library.$GLEmulation, 'GLEmulation', 'init',
	"err('WARNING: using emscripten GL emulation. This is a collection of limited workarounds, do not expect it to work.');");
/* this one only where the link keeps the emulation's unsafe opts (its
 * default) */
if (GL_UNSAFE_OPTS)
	withoutLine(library.$GLEmulation, 'GLEmulation', 'init',
		"err('WARNING: using emscripten GL emulation unsafe opts. If weirdness happens, try -s GL_UNSAFE_OPTS=0');");
withoutLine(library.$GLImmediate, 'GLImmediate', 'init',
	"err('WARNING: using emscripten GL immediate mode emulation. This is very limited in what it supports');");
})();
