# A still picture in the middle of the window, drawn once; nothing changes after it.
extends Node2D


func _ready():
	var image = Image.new()
	image.create(128, 128, false, Image.FORMAT_RGBA8)
	image.fill(Color("#30a0e0"))
	var texture = ImageTexture.new()
	texture.create_from_image(image, Texture.FLAG_FILTER)
	var picture = Sprite.new()
	picture.texture = texture
	picture.position = Vector2(270, 480)
	add_child(picture)
