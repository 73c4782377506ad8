# The stress scene of bench/stress_scene.cpp: N sprites (64 x 64 circles of four colours, drawn
# at half scale, the sprite's number choosing its colour), each eased out-quad between random
# points of the window over 0.5-1.5 s and turning at up to a turn a second, on 21 layers, at a
# fixed step of 1/60 s. After 30 frames to settle it times F frames (from one frame's start to the
# next one's: the script, the drawing and the swap) and prints one line:
#   peer N sprites  mean M  p50 A  p90 B  p99 C  max D ms  (RENDERER)
# and quits. N and F come from the environment: PEER_SPRITES (2000), PEER_FRAMES (600); with
# PEER_SHOT set it writes the last frame there as a PNG first.
extends Node2D

const STEP = 1.0 / 60.0
const LAYERS = 21
const WIDTH = 540.0
const HEIGHT = 960.0
const SETTLE = 30
const COLOURS = ["#e07030", "#30a0e0", "#70c040", "#c050d0"]

var rng = RandomNumberGenerator.new()
var moving = []  # per sprite: [sprite, from, to, elapsed, duration, degrees a second]
var frames = 600
var seen = 0
var last = 0
var times = []


func _ready():
	var count = _number("PEER_SPRITES", 2000)
	frames = _number("PEER_FRAMES", 600)
	rng.seed = 11
	var pictures = []
	for colour in COLOURS:
		pictures.append(_circle(Color(colour)))
	for i in count:
		var s = Sprite.new()
		s.texture = pictures[i % pictures.size()]
		s.scale = Vector2(0.5, 0.5)
		s.z_index = rng.randi_range(0, LAYERS - 1)
		s.position = _point()
		add_child(s)
		moving.append([s, s.position, _point(), 0.0, rng.randf_range(0.5, 1.5), rng.randf_range(-360.0, 360.0)])


func _process(_delta):
	var now = OS.get_ticks_usec()
	seen += 1
	if seen > SETTLE:
		times.append((now - last) / 1000.0)
	last = now
	for m in moving:
		m[3] += STEP
		if m[3] >= m[4]:
			m[1] = m[2]
			m[2] = _point()
			m[3] = 0.0
			m[4] = rng.randf_range(0.5, 1.5)
		var p = m[3] / m[4]
		m[0].position = m[1] + (m[2] - m[1]) * (-p * (p - 2.0))  # out-quad
		m[0].rotation_degrees += m[5] * STEP
	if times.size() >= frames:
		_report()
		if OS.get_environment("PEER_SHOT") != "":
			get_viewport().get_texture().get_data().save_png(OS.get_environment("PEER_SHOT"))
		get_tree().quit()


func _point():
	return Vector2(rng.randf_range(0.0, WIDTH), rng.randf_range(0.0, HEIGHT))


func _number(name, otherwise):
	var text = OS.get_environment(name)
	return int(text) if text.is_valid_integer() and int(text) > 0 else otherwise


# The picture of bench/stress_scene.cpp: a circle of radius 30 with a dark ring 4 pixels wide and
# a light bar at the top, its edges smoothed by 4 x 4 samples a pixel.
func _circle(fill):
	var ring = Color("#302020")
	var bar = Color("#f0f0f0")
	var image = Image.new()
	image.create(64, 64, false, Image.FORMAT_RGBA8)
	image.lock()
	for y in 64:
		for x in 64:
			var colour = Color(0, 0, 0, 0)
			for sy in 4:
				for sx in 4:
					var px = x + (sx + 0.5) / 4.0
					var py = y + (sy + 0.5) / 4.0
					var r = Vector2(px - 32.0, py - 32.0).length()
					var c = Color(0, 0, 0, 0)
					if px >= 28.0 and px < 36.0 and py >= 4.0 and py < 24.0:
						c = bar
					elif r <= 28.0:
						c = fill
					elif r <= 32.0:
						c = ring
					colour += c * (1.0 / 16.0)
			if colour.a > 0.0:
				colour = Color(colour.r / colour.a, colour.g / colour.a, colour.b / colour.a, colour.a)
			image.set_pixel(x, y, colour)
	image.unlock()
	var texture = ImageTexture.new()
	texture.create_from_image(image, Texture.FLAG_FILTER)
	return texture


func _report():
	var sorted = times.duplicate()
	sorted.sort()
	var sum = 0.0
	for t in sorted:
		sum += t
	var line = "peer %6d sprites  mean %7.3f  p50 %7.3f  p90 %7.3f  p99 %7.3f  max %7.3f ms  (%s)" % [
		moving.size(), sum / sorted.size(), _rank(sorted, 0.5), _rank(sorted, 0.9), _rank(sorted, 0.99),
		sorted[sorted.size() - 1], _renderer()]
	print(line)


func _renderer():
	var api = "GLES3" if OS.get_current_video_driver() == OS.VIDEO_DRIVER_GLES3 else "GLES2"
	return api + " on " + VisualServer.get_video_adapter_name()


# The nearest-rank percentile of sorted values.
func _rank(sorted, share):
	var i = int(ceil(share * sorted.size())) - 1
	return sorted[clamp(i, 0, sorted.size() - 1)]
