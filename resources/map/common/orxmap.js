// The player's map page: the track of the vehicle as a line, a car marker
// turned by the direction index with the speed beside it, and the global
// functions the player calls. Loaded by gmap/LocalGoogle.html and
// bdmap/LocalBaidu.html, which set window.ORX_MAP_PROVIDER first.
//
// Settings arrive in the page address: ?tiles=URL-TEMPLATE&datum=wgs84|gcj02.
// Without a tile source the map is a plain background with a coordinate grid
// and a scale, so the route is always visible and nothing is fetched.
(function () {
    'use strict';

    var params = new URLSearchParams(window.location.search);
    var tileTemplate = params.get('tiles') || '';
    var datum = (params.get('datum') || 'wgs84').toLowerCase() === 'gcj02' ? 'gcj02' : 'wgs84';
    // Only web tile addresses with the usual placeholders are taken.
    if (!/^https?:\/\/[^\s"'<>]+$/i.test(tileTemplate) || tileTemplate.indexOf('{z}') < 0) tileTemplate = '';

    var map = L.map('map', {
        zoomControl: true,
        attributionControl: tileTemplate !== '',
        worldCopyJump: false,
        minZoom: 2,
        maxZoom: 19,
        zoomSnap: 1,
    }).setView([30.0, 110.0], 4);
    if (map.attributionControl) map.attributionControl.setPrefix(false);
    L.control.scale({ imperial: false, position: 'bottomleft' }).addTo(map);

    // ----------------------------------------------------------- background

    // Grid spacing in degrees for a zoom level: the finest step that keeps
    // the lines (and their labels) at least 90 pixels apart.
    var steps = [30, 20, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001,
                 0.0005, 0.0002, 0.0001, 0.00005, 0.00002];
    function gridStep(zoom) {
        var minimum = 90 / (256 * Math.pow(2, zoom) / 360);
        for (var i = steps.length - 1; i >= 0; --i) if (steps[i] >= minimum) return steps[i];
        return steps[0];
    }
    function decimals(step) {
        var d = 0;
        while (d < 6 && Math.abs(Math.round(step * Math.pow(10, d)) - step * Math.pow(10, d)) > 1e-9) ++d;
        return d;
    }
    function label(value, positive, negative, places) {
        if (Math.abs(value) < 1e-12) return '0\u00b0';
        return Math.abs(value).toFixed(places) + '\u00b0' + (value > 0 ? positive : negative);
    }

    var Grid = L.GridLayer.extend({
        createTile: function (coords) {
            var size = this.getTileSize();
            var tile = document.createElement('canvas');
            var ratio = window.devicePixelRatio || 1;
            tile.width = size.x * ratio;
            tile.height = size.y * ratio;
            var ctx = tile.getContext('2d');
            ctx.scale(ratio, ratio);
            var nw = map.unproject(coords.scaleBy(size), coords.z);
            var se = map.unproject(coords.add([1, 1]).scaleBy(size), coords.z);
            var step = gridStep(coords.z);
            var places = decimals(step);
            var origin = coords.scaleBy(size);
            function toPixel(lat, lng) {
                return map.project([lat, lng], coords.z).subtract(origin);
            }
            ctx.lineWidth = 1;
            ctx.font = '10px "DejaVu Sans", sans-serif';
            ctx.fillStyle = 'rgba(255, 255, 255, 0.45)';
            var lng0 = Math.ceil(nw.lng / step) * step;
            for (var lng = lng0; lng <= se.lng + 1e-12; lng += step) {
                var x = Math.round(toPixel(nw.lat, lng).x) + 0.5;
                var major = Math.abs(lng / (step * 5) - Math.round(lng / (step * 5))) < 1e-6;
                ctx.strokeStyle = major ? 'rgba(255, 255, 255, 0.22)' : 'rgba(255, 255, 255, 0.10)';
                ctx.beginPath();
                ctx.moveTo(x, 0);
                ctx.lineTo(x, size.y);
                ctx.stroke();
                ctx.fillText(label(lng, 'E', 'W', places), x + 3, 12);
            }
            var lat0 = Math.ceil(se.lat / step) * step;
            for (var lat = lat0; lat <= nw.lat + 1e-12; lat += step) {
                var y = Math.round(toPixel(lat, nw.lng).y) + 0.5;
                var majorLat = Math.abs(lat / (step * 5) - Math.round(lat / (step * 5))) < 1e-6;
                ctx.strokeStyle = majorLat ? 'rgba(255, 255, 255, 0.22)' : 'rgba(255, 255, 255, 0.10)';
                ctx.beginPath();
                ctx.moveTo(0, y);
                ctx.lineTo(size.x, y);
                ctx.stroke();
                ctx.fillText(label(lat, 'N', 'S', places), 3, y - 3);
            }
            return tile;
        },
    });

    if (tileTemplate) {
        L.tileLayer(tileTemplate, { maxZoom: 19, crossOrigin: false }).addTo(map);
        document.body.classList.add('with-tiles');
    } else {
        new Grid({ tileSize: 256 }).addTo(map);
    }

    // ----------------------------------------------------------- track and car

    var kStreetZoom = 15;
    var segments = [];       // lists of [lat, lng], one a connected stretch
    var trackLines = L.layerGroup().addTo(map);
    var currentLine = null;
    var trackPoints = L.layerGroup().addTo(map);
    var pointList = [];
    var car = null;
    var carState = null;
    var following = true;

    // Coordinates arrive as decimal texts (or numbers); anything else is refused.
    function coordinate(value, limit) {
        var n = typeof value === 'number' ? value : parseFloat(String(value));
        if (!isFinite(n) || Math.abs(n) > limit) return null;
        return n;
    }
    function position(lon, lat) {
        var lng = coordinate(lon, 180), la = coordinate(lat, 90);
        if (lng === null || la === null) return null;
        return [la, lng];
    }

    // Direction index 0..7: 45-degree steps counted against the course, 0 north.
    function headingOf(direction) {
        var index = ((parseInt(direction, 10) || 0) % 8 + 8) % 8;
        return (360 - index * 45) % 360;
    }

    var carSvg =
        '<svg viewBox="-16 -16 32 32" width="32" height="32" aria-hidden="true">' +
        '<circle r="14" class="car-disc"/>' +
        '<path d="M0,-10 L7,8 L0,4 L-7,8 Z" class="car-arrow"/></svg>';

    function carIcon(heading, speed) {
        return L.divIcon({
            className: 'orx-car',
            iconSize: [32, 32],
            iconAnchor: [16, 16],
            html: '<div class="car-body" style="transform: rotate(' + heading + 'deg)">' + carSvg + '</div>' +
                  '<div class="car-speed"></div>',
        });
    }

    function follow() {
        if (following && carState) map.panTo([carState.lat, carState.lon], { animate: false });
    }

    window.zoomIn = function () { map.zoomIn(1, { animate: false }); follow(); return map.getZoom(); };
    window.zoomOut = function () { map.zoomOut(1, { animate: false }); follow(); return map.getZoom(); };

    window.addTrackPoint = function (lon, lat) {
        var p = position(lon, lat);
        if (!p) return false;
        pointList.push(p);
        L.circleMarker(p, { radius: 4, weight: 2, color: '#1d2230', fillColor: '#ffff80', fillOpacity: 1 })
            .addTo(trackPoints);
        return true;
    };
    window.clearTrackPoint = function () {
        trackPoints.clearLayers();
        pointList = [];
        return true;
    };

    // A point joins the current line when `connect` is true, else starts a new one.
    window.addTrackLine = function (lon, lat, connect) {
        var p = position(lon, lat);
        if (!p) return false;
        // The first position of a drive brings the map down to street level.
        if (segments.length === 0 && following && map.getZoom() < kStreetZoom)
            map.setView(p, kStreetZoom, { animate: false });
        if (!currentLine || connect === false || connect === 'false') {
            var casing = L.polyline([], { color: '#1d2230', weight: 7, opacity: 0.55, interactive: false });
            var line = L.polyline([], { color: '#ffff80', weight: 3.5, opacity: 0.95, interactive: false });
            casing.addTo(trackLines);
            line.addTo(trackLines);
            currentLine = { casing: casing, line: line, points: [] };
            segments.push(currentLine.points);
        }
        currentLine.points.push(p);
        currentLine.casing.addLatLng(p);
        currentLine.line.addLatLng(p);
        return true;
    };
    window.clearTrackLine = function () {
        trackLines.clearLayers();
        segments = [];
        currentLine = null;
        return true;
    };

    window.placeCar = function (lon, lat, direction, speed) {
        var p = position(lon, lat);
        if (!p) return false;
        var heading = headingOf(direction);
        // The speed comes as the player's "%.2f" text, or as the number it reads as.
        var speedText = typeof speed === 'number' ? speed.toFixed(2)
                      : speed === undefined || speed === null ? '' : String(speed);
        if (!car) {
            car = L.marker(p, { icon: carIcon(heading), keyboard: false, interactive: false, zIndexOffset: 1000 });
            car.addTo(map);
        } else {
            car.setLatLng(p);
        }
        var element = car.getElement();
        if (element) {
            element.querySelector('.car-body').style.transform = 'rotate(' + heading + 'deg)';
            element.querySelector('.car-speed').textContent = speedText;
        }
        carState = { lon: p[1], lat: p[0], direction: ((parseInt(direction, 10) || 0) % 8 + 8) % 8,
                     heading: heading, speed: speedText };
        follow();
        return true;
    };
    window.ClearCar = function () {
        if (car) car.remove();
        car = null;
        carState = null;
        return true;
    };

    // Keeps the car in the middle while `follow` is true.
    window.carCenter = function (followFlag) {
        following = !(followFlag === false || followFlag === 'false' || followFlag === 0);
        follow();
        return following;
    };

    // Shows the whole track (or the car when there is no track yet).
    window.ReSetCenter = function () {
        var all = [];
        segments.forEach(function (s) { all = all.concat(s); });
        all = all.concat(pointList);
        if (all.length > 1) map.fitBounds(L.latLngBounds(all), { padding: [24, 24], maxZoom: 17 });
        else if (carState) map.setView([carState.lat, carState.lon], Math.max(map.getZoom(), 14));
        else if (all.length === 1) map.setView(all[0], Math.max(map.getZoom(), 14));
        return true;
    };

    window.resize = function () {
        map.invalidateSize({ animate: false });
        follow();
        return true;
    };

    window.getZoom = function () { return map.getZoom() | 0; };
    window.setZoom = function (level) {
        var z = parseInt(level, 10);
        if (!isFinite(z)) return -1;
        map.setZoom(Math.max(map.getMinZoom(), Math.min(map.getMaxZoom(), z)), { animate: false });
        return map.getZoom() | 0;
    };

    // The route lies on the tiles' roads only when positions are corrected
    // into the tiles' own datum.
    if (window.ORX_MAP_PROVIDER === 'google') {
        window.needRectify = function () { return datum === 'gcj02'; };
    }

    // What the page shows, for the player's tests.
    window.orxMapState = function () {
        var carElement = car ? car.getElement() : null;
        return JSON.stringify({
            provider: window.ORX_MAP_PROVIDER || '',
            tiles: tileTemplate !== '',
            datum: datum,
            zoom: map.getZoom(),
            following: following,
            segments: segments.map(function (s) { return s.map(function (p) { return [p[1], p[0]]; }); }),
            points: pointList.map(function (p) { return [p[1], p[0]]; }),
            car: carState,
            carTransform: carElement ? carElement.querySelector('.car-body').style.transform : '',
            carText: carElement ? carElement.querySelector('.car-speed').textContent : '',
            drawnPaths: document.querySelectorAll('.leaflet-overlay-pane path').length,
            gridTiles: document.querySelectorAll('.leaflet-tile-container canvas').length,
            scale: !!document.querySelector('.leaflet-control-scale'),
            center: [map.getCenter().lng, map.getCenter().lat],
        });
    };
})();
