/* The yardstick's drawing (index.html): the background, then the line. */
(function() {
'use strict';
var canvas = document.getElementById('canvas');
var g = canvas.getContext('2d');
g.fillStyle = 'rgb(217, 230, 242)';
g.fillRect(0, 0, canvas.width, canvas.height);
console.log('reshape ' + canvas.width + 'x' + canvas.height);
})();
